/*
 * Opens a non-blocking UDP socket on a loopback port and polls it for a quit datagram. Open stores
 * the descriptor and port only after every call has succeeded, WaitForQuit reads what has arrived
 * and passes datagrams of acceptable length to IsQuit, and Close puts the object back in its
 * unopened state so that Open can be called again.
 */
#include "loopback/loopback.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "winerror/winerror.h"

namespace velor::loopback {

bool IsQuit(std::string_view data, std::uint32_t sender) {
  if ((ntohl(sender) >> 24) != 127) return false;
  if (data.size() > kMaxDatagram) return false;
  std::size_t nul = data.find('\0');
  if (nul != std::string_view::npos) data = data.substr(0, nul);
  return data == kQuitText;
}

Listener::~Listener() {
  Close();
}

void Listener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

std::uint32_t Listener::Open() {
  Close();
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return winerror::SocketFromErrno(errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // Saved first because close may overwrite errno.
    int err = errno;
    ::close(fd);
    return winerror::SocketFromErrno(err);
  }
  fd_ = fd;
  port_ = ntohs(addr.sin_port);
  return 0;
}

bool Listener::WaitForQuit(int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  int r;
  while ((r = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  if (r <= 0) return false;
  bool quit = false;
  // One byte more than the limit tells an over-long datagram from one that
  // just fits; MSG_TRUNC gives its real length.
  char buf[kMaxDatagram + 1];
  for (int i = 0; i < 64; ++i) {  // what is pending now, never without bound
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    ssize_t got =
        ::recvfrom(fd_, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &flen);
    // The socket is non-blocking, so an empty queue ends the loop here as an error instead of
    // stalling it.
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // This must come before the view is built: for a 300-byte datagram `got` is 300, more than
    // `buf` holds.
    if (static_cast<std::size_t>(got) > kMaxDatagram || from.sin_family != AF_INET) continue;
    if (IsQuit(std::string_view(buf, static_cast<std::size_t>(got)), from.sin_addr.s_addr))
      quit = true;
  }
  return quit;
}

}  // namespace velor::loopback
