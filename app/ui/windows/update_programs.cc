/*
 * Locates the helper programs and prepares the copy of the updater that is run in its place.
 * CopyUpdater tries the program folder first and turns to PrivateFolder only when that folder
 * refuses files. A private folder made under the temporary folder is remembered in made_folder,
 * which later calls reuse and which removes it on request or at exit. Failures travel as Windows
 * numbers converted from errno.
 */
#include "windows/update_programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "ui/helper_names.h"
#include "winerror/winerror.h"

namespace velor::navi {
namespace {

// To be called right after the failing call, before another one can change errno.
std::uint32_t LastError() {
  return winerror::FromErrno(errno);
}

// lstat does not follow a link, provided the path comes without a trailing slash. Mode 0700
// passes; 0750 fails, as 0750 & 077 leaves 050.
bool OwnFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted call is
// repeated.
bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Copies `from` to a new file in `folder` and renames it to `to`.
std::uint32_t CopyInto(const std::string& from, const std::string& folder, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return LastError();
  // The temporary file lies in the target's folder because rename cannot cross file systems.
  // Renaming also replaces an old copy in one step, even one still running, which could not be
  // opened for writing.
  std::string temp = folder + ".updtmp.XXXXXX";
  int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    // Taken before the close, which could overwrite errno.
    std::uint32_t code = LastError();
    ::close(in);
    return code;
  }
  std::uint32_t code = 0;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(in, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      code = winerror::FromErrno(errno, winerror::Op::Read);
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buf, static_cast<std::size_t>(got))) {
      code = winerror::FromErrno(errno, winerror::Op::Write);
      break;
    }
  }
  // mkostemp creates the file 0600, so without this the copy could not be executed.
  if (code == 0 && ::fchmod(out, 0755) != 0) code = LastError();
  // close can be the first to report a failed write, so its result counts, but an earlier error is
  // kept.
  if (::close(out) != 0 && code == 0) code = winerror::FromErrno(errno, winerror::Op::Write);
  ::close(in);
  if (code == 0 && ::rename(temp.c_str(), to.c_str()) != 0) code = LastError();
  if (code != 0) ::unlink(temp.c_str());
  return code;
}

bool FolderRefusesFiles(std::uint32_t code) {
  return code == winerror::kAccessDenied || code == winerror::kWriteProtect;
}

}  // namespace

const char* HelperName(Helper helper) {
  switch (helper) {
    case Helper::kUpdater:
      return kUpdaterName;
    case Helper::kUpdaterCopy:
      return kUpdaterCopyName;
    case Helper::kNotifier:
      return kNotifierName;
  }
  return "";
}

std::string HelperPath(const std::string& program_dir, Helper helper) {
  return program_dir + HelperName(helper);
}

// stat follows links, so a link to a regular file counts as present.
bool HelperExists(const std::string& program_dir, Helper helper) {
  struct stat st {};
  return ::stat(HelperPath(program_dir, helper).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The folder PrivateFolder made under the temporary folder (ends in '/'),
// empty while there is none. Constructed before main, so that its clean-up
// runs among the last of an exit, also of the std::exit that ends the
// program on the updater's quit request.
class MadeFolder {
 public:
  MadeFolder() = default;
  ~MadeFolder() { Remove(); }
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;

  const std::string& path() const { return path_; }
  void Set(std::string path) { path_ = std::move(path); }

  // Removes what navi32 puts there (its lock file, the updater copy) and
  // the folder when nothing else is left in it.
  void Remove() {
    // With an empty path the names below would be relative and the deletions would hit the current
    // folder.
    if (path_.empty()) return;
    ::unlink((path_ + LockFileName()).c_str());
    ::unlink(HelperPath(path_, Helper::kUpdaterCopy).c_str());
    ::rmdir(path_.c_str());
    // Forgotten even when rmdir failed because other files remain, so the next PrivateFolder call
    // that needs a temporary folder makes a new one.
    path_.clear();
  }

 private:
  std::string path_;
};

MadeFolder made_folder;

}  // namespace

// The process id keeps instances that share the runtime folder apart: process 4321 uses
// upd4321.lck.
std::string LockFileName() {
  return "upd" + std::to_string(::getpid()) + ".lck";
}

std::uint32_t PrivateFolder(std::string* folder) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    std::string dir = runtime;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dir += "/navi32";
    // An existing folder is accepted here and then has to pass OwnFolder like a new one; any
    // failure leads to the temporary folder instead of an error.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      // fall through to a folder of our own
    } else if (OwnFolder(dir)) {
      *folder = dir + "/";
      return 0;
    }
  }
  // A reference, not a copy: after Set below it already reads the new path, which the final
  // assignment hands out.
  const std::string& made = made_folder.path();
  // The remembered folder is checked again, as it may have been deleted or changed since. The
  // final slash is cut off so that lstat sees a link as a link.
  if (made.empty() || !OwnFolder(made.substr(0, made.size() - 1))) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/navi32-XXXXXX";
    if (!::mkdtemp(pattern.data())) return LastError();
    made_folder.Set(pattern + "/");
  }
  *folder = made;
  return 0;
}

void RemovePrivateFolder() {
  // The runtime folder is never stored in made_folder, so nothing happens when that one was used.
  made_folder.Remove();
}

std::uint32_t CopyUpdater(const std::string& program_dir, std::string* copy) {
  std::string from = HelperPath(program_dir, Helper::kUpdater);
  std::string to = HelperPath(program_dir, Helper::kUpdaterCopy);
  std::uint32_t code = CopyInto(from, program_dir, to);
  if (code == 0) {
    *copy = to;
    return 0;
  }
  // Only a refusal by the folder is worth a second try elsewhere; other failures go straight back,
  // with *copy untouched.
  if (!FolderRefusesFiles(code)) return code;
  std::string priv;
  if (std::uint32_t err = PrivateFolder(&priv)) return err;
  to = HelperPath(priv, Helper::kUpdaterCopy);
  code = CopyInto(from, priv, to);
  if (code == 0) *copy = to;
  return code;
}

}  // namespace velor::navi
