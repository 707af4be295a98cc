#include "foundation/safewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "fault/fault.h"

namespace velor::foundation {

namespace sys = velor::sys;

int ReplaceFile(const std::string& path, std::string_view bytes, const char** stage) {
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (stage) *stage = "create";
    return errno;
  }
  int error = 0;
  struct stat old;
  mode_t mode;
  if (sys::Stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = sys::Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (!error && sys::Fsync(fd) != 0) error = errno;
  if (sys::Close(fd) != 0 && !error) error = errno;
  if (!error && sys::Rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) sys::Unlink(temp.c_str());
  if (stage) *stage = "write";
  return error;
}

}  // namespace velor::foundation
