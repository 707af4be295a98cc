#include "file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "brix32.h"
#include "path/path.h"
#include "sharemode/sharemode.h"
#include "fault/fault.h"
#include "util/open_retry.h"
#include "winerror/winerror.h"

namespace velor::engine {
namespace sys = velor::sys;
namespace fault = velor::fault;
using winerror::Op;

namespace {

constexpr std::uint32_t kNegativeSeek = 131;

std::uint32_t ErrnoCode(int err, Op op) {
  return winerror::FromErrno(err, op);
}

struct flock MakeLock(short type, off_t start, off_t length) {
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = start;
  lk.l_len = length;
  return lk;
}

// Sharing that an access flag word grants other users.
sharemode::Sharing SharingOf(std::uint32_t flags) {
  if (flags & DB_ACCESS_READONLY) return {false, true, false};
  if (flags & DB_ACCESS_SHARED) return {true, true, true};
  return {true, false, false};
}

}  // namespace

bool IsRefused(std::uint32_t code) {
  return code == winerror::kSharingViolation || code == winerror::kLockViolation;
}

File::~File() {
  Close();
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    writable_ = other.writable_;
    position_ = other.position_;
    other.fd_ = -1;
  }
  return *this;
}

std::uint32_t File::TakeShareMarkers(std::uint32_t flags) {
  return sharemode::Take(fd_, SharingOf(flags));
}

std::uint32_t File::OpenExisting(const std::string& path, std::uint32_t flags, bool random_access) {
  bool read_only = (flags & DB_ACCESS_READONLY) != 0;
  // Without O_NONBLOCK a FIFO in place of the file would hold the open until
  // some writer came; the flag changes nothing for a regular file.
  int fd = util::OpenFile(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoCode(errno, Op::Other);
  fd_ = fd;
  writable_ = !read_only;
  position_ = 0;
  // Windows refuses to open a folder as a file; so does this layer, and
  // likewise a FIFO, a device or a socket: only a regular file is one.
  struct stat st;
  if (sys::Fstat(fd_, &st) != 0) {
    std::uint32_t code = ErrnoCode(errno, Op::Other);
    Close();
    return code;
  }
  if (!S_ISREG(st.st_mode)) {
    Close();
    return winerror::kAccessDenied;
  }
  int status = fcntl(fd_, F_GETFL);
  if (status < 0 || fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
    std::uint32_t code = ErrnoCode(errno, Op::Other);
    Close();
    return code;
  }
  if (std::uint32_t code = TakeShareMarkers(flags); code != 0) {
    Close();
    return code;
  }
  if (random_access) posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);  // a hint only
  return 0;
}

std::uint32_t File::Create(const std::string& path) {
  // Truncated only once the share markers show nobody else has it open.
  int fd = util::OpenFile(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoCode(errno, Op::Other);
  fd_ = fd;
  writable_ = true;
  position_ = 0;
  std::uint32_t code = TakeShareMarkers(DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  if (code == 0) code = Truncate(0);
  if (code != 0) Close();
  return code;
}

std::uint32_t File::Close() {
  if (fd_ < 0) return 0;
  int fd = fd_;
  fd_ = -1;
  // The descriptor is gone whatever close says (Linux frees it even on error).
  if (sys::Close(fd) != 0 && errno != EINTR) return ErrnoCode(errno, Op::Other);
  return 0;
}

std::uint32_t File::Read(void* buffer, std::size_t n, std::size_t* done) {
  if (done) *done = 0;
  if (fd_ < 0) return winerror::kInvalidHandle;
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = sys::Pread(fd_, p + got, n - got, static_cast<off_t>(position_ + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      position_ += got;
      if (done) *done = got;
      return ErrnoCode(errno, Op::Read);
    }
    if (r == 0) break;  // end of file
    got += static_cast<std::size_t>(r);
  }
  position_ += got;
  if (done) *done = got;
  return 0;
}

std::uint32_t File::Write(const void* buffer, std::size_t n, std::size_t* done) {
  if (done) *done = 0;
  if (fd_ < 0) return winerror::kInvalidHandle;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  std::size_t put = 0;
  while (put < n) {
    ssize_t r = sys::Pwrite(fd_, p + put, n - put, static_cast<off_t>(position_ + put));
    if (r < 0) {
      if (errno == EINTR) continue;
      position_ += put;
      if (done) *done = put;
      return ErrnoCode(errno, Op::Write);
    }
    if (r == 0) break;  // no progress: the caller sees a short write
    put += static_cast<std::size_t>(r);
  }
  position_ += put;
  if (done) *done = put;
  return 0;
}

std::uint32_t File::Seek(std::int64_t offset, SeekFrom from, std::uint64_t* result) {
  if (fd_ < 0) return winerror::kInvalidHandle;
  std::int64_t base = 0;
  if (from == SeekFrom::kCurrent) base = static_cast<std::int64_t>(position_);
  if (from == SeekFrom::kEnd) {
    std::uint64_t size = 0;
    if (std::uint32_t code = Size(&size); code != 0) return code;
    base = static_cast<std::int64_t>(size);
  }
  std::int64_t target = base + offset;
  if (target < 0) return kNegativeSeek;
  position_ = static_cast<std::uint64_t>(target);
  if (result) *result = position_;
  return 0;
}

std::uint32_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* done) {
  if (done) *done = 0;
  if (fd_ < 0) return winerror::kInvalidHandle;
  position_ = offset;
  return Read(buffer, n, done);
}

std::uint32_t File::WriteAt(std::uint64_t offset, const void* buffer, std::size_t n,
                            std::size_t* done) {
  if (done) *done = 0;
  if (fd_ < 0) return winerror::kInvalidHandle;
  position_ = offset;
  return Write(buffer, n, done);
}

std::uint32_t File::Size(std::uint64_t* size) {
  if (fd_ < 0) return winerror::kInvalidHandle;
  struct stat st;
  if (sys::Fstat(fd_, &st) != 0) return ErrnoCode(errno, Op::Other);
  *size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

std::uint32_t File::Truncate(std::uint64_t length) {
  if (fd_ < 0) return winerror::kInvalidHandle;
  while (sys::Ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return ErrnoCode(errno, Op::Write);
  }
  position_ = length;
  return 0;
}

std::uint32_t File::Flush() {
  if (fd_ < 0) return winerror::kInvalidHandle;
  while (sys::Fsync(fd_) != 0) {
    if (errno != EINTR) return ErrnoCode(errno, Op::Write);
  }
  return 0;
}

namespace {
std::uint32_t SetWholeLock(int fd, short type) {
  struct flock lk = MakeLock(type, 0, static_cast<off_t>(kLockLength));
  if (sys::FcntlLock(fd, F_OFD_SETLK, &lk) == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) return winerror::kLockViolation;
  return ErrnoCode(errno, Op::Other);
}
}  // namespace

std::uint32_t File::Lock() {
  if (fd_ < 0) return winerror::kInvalidHandle;
  return SetWholeLock(fd_, writable_ ? F_WRLCK : F_RDLCK);
}

std::uint32_t File::Unlock() {
  if (fd_ < 0) return winerror::kInvalidHandle;
  return SetWholeLock(fd_, F_UNLCK);
}

std::uint32_t File::ProbeLock(bool* enforced) {
  *enforced = false;
  if (fd_ < 0) return winerror::kInvalidHandle;
  // Opening the descriptor's /proc entry makes a new open file description,
  // which is what another user of the file would hold.
  std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int probe = sys::Open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return ErrnoCode(errno, Op::Other);
  // Asks whether a write lock could be had, without taking it: on Windows a
  // lock is always exclusive, so any lock of ours must stand in its way.
  struct flock lk = MakeLock(F_WRLCK, 0, static_cast<off_t>(kLockLength));
  std::uint32_t code = 0;
  if (sys::FcntlLock(probe, F_OFD_GETLK, &lk) != 0)
    code = ErrnoCode(errno, Op::Other);
  else
    *enforced = lk.l_type != F_UNLCK;
  sys::Close(probe);
  return code;
}

std::uint32_t FileExists(const std::string& path) {
  struct stat st;
  if (sys::Stat(path.c_str(), &st) != 0) return ErrnoCode(errno, Op::Other);
  return 0;
}

namespace {
// Rights are checked with access(2), counted as a status query by the seam.
std::uint32_t CheckAccess(const std::string& path, int mode) {
  fault::Verdict v = fault::Check(fault::Op::kStat);
  if (v.error != 0) return ErrnoCode(v.error, Op::Other);
  if (access(path.c_str(), mode) != 0) return ErrnoCode(errno, Op::Other);
  return 0;
}
}  // namespace

std::uint32_t FileReadable(const std::string& path) {
  return CheckAccess(path, R_OK);
}
std::uint32_t FileWritable(const std::string& path) {
  return CheckAccess(path, W_OK);
}

std::string ResolveFilePath(const std::string& path, std::uint32_t* error) {
  *error = 0;
  std::string p = path::Normalize(path);
  if (p.empty() || p[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      *error = ErrnoCode(errno, Op::Other);
      return {};
    }
    p = path::Join(cwd, p);
  }
  // Fold "." and ".." so that two spellings of one file compare equal.
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  if (out.empty()) out = "/";
  if (out.size() >= PATH_MAX) {
    *error = winerror::kFilenameTooLong;
    return {};
  }
  return path::ResolveCase(out).path;
}

}  // namespace velor::engine
