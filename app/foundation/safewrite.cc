#include "foundation/safewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "fault/fault.h"

namespace velor::foundation {

namespace sys = velor::sys;

namespace {
// The longest name of a folder entry (NAME_MAX on Linux file systems).
constexpr std::size_t kMaxNameLength = 255;
}  // namespace

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  Discard();
}

void FileReplacement::Discard() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  if (!temp_.empty()) sys::Unlink(temp_.c_str());
  temp_.clear();
}

int FileReplacement::Create() {
  Discard();
  // mkostemp is no wrapper of the seam: the open is counted here.
  if (const fault::Verdict v = fault::Check(fault::Op::kOpen); v.error != 0) return v.error;
  // The target's own name with a unique ending, the name cut so that the
  // whole fits a folder entry: a target whose name is near the limit still
  // gets a temporary file beside it.
  const std::size_t slash = path_.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  constexpr std::string_view kUnique = ".XXXXXX";
  const std::size_t kept = std::min(path_.size() - name_at, kMaxNameLength - kUnique.size());
  std::string temp = path_.substr(0, name_at + kept);
  temp += kUnique;
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  fd_ = fd;
  temp_ = std::move(temp);
  return 0;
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
  } else {
    temp_.clear();
  }
  return error;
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
