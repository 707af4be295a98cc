#include "foundation/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "fault/fault.h"

namespace velor::foundation {

namespace sys = velor::sys;

namespace {
// The longest name of a folder entry (NAME_MAX on Linux file systems).
constexpr std::size_t kMaxNameLength = 255;
// A temporary file is named "." + the target's name + kMark + six letters
// or digits (mkostemp's): hidden, and with a mark no user puts in a name of
// their own, so that the clean-up of a killed replacement's file never
// meets a user's copy ("NAVI.INI.backup", "out.rec.OLD001").
constexpr std::string_view kHidden = ".";
constexpr std::string_view kMark = ".navi32-";
constexpr std::string_view kUnique = "XXXXXX";

struct TemporaryPattern {
  std::string folder;  // the target's folder ending in '/', "./" for none
  std::string name;    // the temporary's name with its six X's
};

// Where the temporary file of `path` goes, its name cut to fit a folder
// entry: a target whose name is near the limit still gets a temporary file
// beside it.
TemporaryPattern PatternOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t room = kMaxNameLength - kHidden.size() - kMark.size() - kUnique.size();
  const std::size_t kept = std::min(path.size() - name_at, room);
  std::string name = std::string(kHidden) + path.substr(name_at, kept) + std::string(kMark) +
                     std::string(kUnique);
  return {slash == std::string::npos ? "./" : path.substr(0, name_at), std::move(name)};
}

// Whether `name` is `pattern` (a temporary's name) with its X's each a
// letter or a digit.
bool FitsPattern(std::string_view name, std::string_view pattern) {
  const std::size_t fixed = pattern.size() - kUnique.size();
  if (name.size() != pattern.size() || name.substr(0, fixed) != pattern.substr(0, fixed))
    return false;
  for (char c : name.substr(fixed))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Takes the whole-file lock of kind `type` (F_RDLCK, F_WRLCK) on `fd`'s
// open file description without waiting. 0 or the errno.
int LockWhole(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return sys::FcntlLock(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Flushes the folder of `path`, so that a rename into it outlasts a crash.
// A file system that cannot flush a folder (EINVAL) has nothing to flush,
// and a folder the user may write but not read cannot be opened to be
// flushed: the rename stands as on a system without folder flushes.
int SyncFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = sys::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? 0 : errno;
  int error = sys::Fsync(fd) == 0 ? 0 : errno;
  sys::Close(fd);  // read-only: a failed close loses nothing
  return error == EINVAL ? 0 : error;
}
}  // namespace

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  Discard();
}

void FileReplacement::Discard() {
  if (!temp_.empty()) sys::Unlink(temp_.c_str());
  temp_.clear();
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  if (lock_fd_ >= 0) sys::Close(lock_fd_);
  lock_fd_ = -1;
}

void FileReplacement::RemoveStaleTemporaries() const {
  const TemporaryPattern pattern = PatternOf(path_);
  const std::string& folder = pattern.folder;
  std::unique_ptr<DIR, decltype(&::closedir)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return;  // the create says what is wrong with the folder
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir.get()))
    if (FitsPattern(e->d_name, pattern.name))
      stale.push_back(folder + e->d_name);
  for (const std::string& file : stale) {
    struct stat named;
    if (::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
    // A replacement at work holds its file locked: only a file that can be
    // locked is one whose writer is gone.
    const int fd = sys::Open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (sys::Fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && LockWhole(fd, F_RDLCK) == 0)
      sys::Unlink(file.c_str());
    sys::Close(fd);
  }
}

int FileReplacement::Create() {
  Discard();
  RemoveStaleTemporaries();
  // mkostemp is no wrapper of the seam: the open is counted here.
  if (const fault::Verdict v = fault::Check(fault::Op::kOpen); v.error != 0) return v.error;
  // A file that another replacement's clean-up locked or removed between
  // its creation and its lock is left to it, and another made; the clean-up
  // of a replacement's own target is what could meet it, so a few tries do.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const TemporaryPattern pattern = PatternOf(path_);
    std::string temp = pattern.folder + pattern.name;
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const int locked = LockWhole(fd, F_WRLCK);
    struct stat st;
    const bool named = sys::Fstat(fd, &st) == 0 && st.st_nlink > 0;
    if (named && locked != EAGAIN && locked != EACCES) {
      fd_ = fd;
      temp_ = std::move(temp);
      // A file system without these locks still gets its file.
      lock_fd_ = locked == 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
      return 0;
    }
    sys::Close(fd);
  }
  return EEXIST;
}

int FileReplacement::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = sys::Write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int FileReplacement::Commit() {
  int error = 0;
  struct stat old;
  mode_t mode;
  if (sys::Stat(path_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd_, mode) != 0) error = errno;
  if (!error && sys::Fsync(fd_) != 0) error = errno;
  const int fd = std::exchange(fd_, -1);
  if (sys::Close(fd) != 0 && !error) error = errno;
  if (!error && sys::Rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error) {
    Discard();
    return error;
  }
  temp_.clear();
  if (lock_fd_ >= 0) sys::Close(std::exchange(lock_fd_, -1));
  return SyncFolder(path_);
}

int ReplaceFile(const std::string& path, std::string_view bytes, const char** stage) {
  FileReplacement file(path);
  if (const int error = file.Create(); error != 0) {
    if (stage) *stage = "create";
    return error;
  }
  if (stage) *stage = "write";
  if (const int error = file.Write(bytes); error != 0) return error;
  return file.Commit();
}

}  // namespace velor::foundation
