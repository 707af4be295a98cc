#include "foundation/smallfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "codepage/codepage.h"
#include "fault/fault.h"
#include "winerror/winerror.h"

namespace velor::foundation {

namespace sys = velor::sys;

namespace {

// 0 when `st` is a regular file of at most `limit` bytes, else the refusal.
int Refusal(const struct stat& st, std::size_t limit) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return kNotRegularFile;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return EFBIG;
  return 0;
}

int ReadOpened(int fd, std::size_t limit, std::string& bytes) {
  // The name may have changed between the look and the open.
  struct stat st;
  if (sys::Fstat(fd, &st) != 0) return errno;
  if (const int refused = Refusal(st, limit); refused != 0) return refused;
  const std::size_t length = static_cast<std::size_t>(st.st_size);
  bytes.reserve(length);
  char chunk[16384];
  for (;;) {
    const ssize_t n = sys::Read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the limit all the same.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return EFBIG;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes.size() < length ? EIO : 0;
}

}  // namespace

int ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Looked at before the open: opening some devices has effects of its own.
  struct stat st;
  if (sys::Stat(path.c_str(), &st) != 0) return errno;
  if (const int refused = Refusal(st, limit); refused != 0) return refused;
  // O_NONBLOCK: a FIFO put in its place after the look opens at once.
  const int fd = sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ReadOpened(fd, limit, bytes);
  sys::Close(fd);  // read-only: a failed close loses nothing
  if (error) bytes.clear();
  return error;
}

std::string SmallFileErrorText(int error) {
  switch (error) {
    case EISDIR:
      return "es una carpeta";
    case kNotRegularFile:
      return "no es un archivo normal";
    case EFBIG:
      return "es demasiado grande";
  }
  const std::uint32_t code = winerror::FromErrno(error, winerror::Op::Read);
  std::string_view text = winerror::SystemText(code);
  // The system texts end in a stop, which the box's sentence gives itself.
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty()) return "error " + std::to_string(code);
  return codepage::FromUtf8(codepage::Page::Cp1252, text);
}

}  // namespace velor::foundation
