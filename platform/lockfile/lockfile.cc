#include "lockfile/lockfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "winerror/winerror.h"

namespace velor::lockfile {

Holder::~Holder() { Release(); }

void Holder::Release() {
  if (fd_ < 0) return;
  // Unlinked while still locked, so that a prober never takes the lock of a
  // file that is about to vanish and then removes a newer holder's file.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::uint32_t Hold(const std::string& path, Holder* out) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return winerror::FromErrno(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::unlink(path.c_str());
    ::close(fd);
    return winerror::kLockViolation;
  }
  out->Release();
  out->path_ = path;
  out->fd_ = fd;
  return 0;
}

State Probe(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? State::kFree : State::kHeld;
  State state = State::kHeld;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: a holder that died. The file goes while the lock is
    // ours, so that a new holder (which creates a new file) is not touched.
    ::unlink(path.c_str());
    state = State::kFree;
  }
  ::close(fd);
  return state;
}

}  // namespace velor::lockfile
