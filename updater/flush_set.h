// What an installation must have on disk before its first rename, and
// nothing more: each file it wrote and each folder whose entries it
// changed, flushed one by one (fsync), never the whole file system, so that
// the wait follows what the installation wrote, not what other programs
// have waiting to be written on the same disk.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace velor::updater {

class FlushSet {
 public:
  // Starts writing `length` bytes of `fd` from `from` to the disk without
  // waiting for them (0 length: to the end), so that the flush finds them
  // written. A hint: nothing fails.
  static void StartWriteback(int fd, off_t from, off_t length);

  // requires: `path` names a regular file (not through a link).
  void AddFile(std::string path);
  // The folder holding `path` (a file or a folder, absolute, with or
  // without its final '/').
  void AddParent(const std::string& path);
  void AddFolder(std::string path);

  // Flushes every file and every folder, each once, several at a time:
  // 0 once all are on disk, or a failure (a Windows number), after which no
  // more are started.
  int Flush();

 private:
  std::vector<std::string> files_;
  std::set<std::string> folders_;  // without their final '/'
};

}  // namespace velor::updater
