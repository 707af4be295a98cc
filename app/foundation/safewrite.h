// Replacing a whole file safely: the new bytes go to a temporary file in the
// same folder, flushed, then renamed over the old one and the folder
// flushed, so a failure on the way leaves the old file whole. The calls go
// through the fault seam.
#pragma once

#include <string>
#include <string_view>

namespace velor::foundation {

// A replacement of the file `path` being written. Nothing touches `path`
// before Commit; a replacement destroyed uncommitted removes its temporary
// file and leaves `path` as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file beside `path`: a hidden name, "." + the
  // name of `path` (cut to fit the 255-byte limit of a folder entry) +
  // ".navi32-" + six letters or digits, held with a lock until Commit or
  // Discard. First removes what a replacement of `path` that was killed
  // left: the regular files beside it of exactly that form that no
  // replacement holds (not links, not other names; a user's own copies,
  // "NAVI.INI.backup", are never of that form). 0 or the errno.
  int Create();
  // Appends `bytes` whole. 0 or the errno. requires: Create succeeded.
  int Write(std::string_view bytes);
  // Gives the temporary file an old file's permission bits (a new file gets
  // 0666 less the umask), flushes and closes it, renames it over `path` and
  // flushes the folder. 0 or the errno of the failing step, the temporary
  // file removed then; a failed flush of the folder (the last step) leaves
  // the new file in place, not yet sure to outlast a crash.
  // requires: Create succeeded.
  int Commit();

 private:
  // Closes and removes the temporary file.
  void Discard();
  // Removes the temporaries of `path` that a killed replacement left.
  void RemoveStaleTemporaries() const;

  std::string path_;
  std::string temp_;  // empty before Create and after Commit or Discard
  int fd_ = -1;
  // A second descriptor of the temporary file's open file description: it
  // keeps the lock from the close of fd_ to the rename.
  int lock_fd_ = -1;
};

// Writes `bytes` as the file `path` through a FileReplacement. 0 on
// success; otherwise the errno of the failing step, the temporary file
// removed, and `stage` (when given) set to "create" or "write".
int ReplaceFile(const std::string& path, std::string_view bytes, const char** stage = nullptr);

}  // namespace velor::foundation
