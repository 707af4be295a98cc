// A UDP listener on a loopback port that a helper program uses to ask this
// one to quit: bound to 127.0.0.1 with a port the system chooses, close-on-
// exec so that no child inherits it.
//
// A datagram counts as the request only when it comes from a loopback
// address (127.0.0.0/8) and its bytes up to the first NUL are "quit"; one
// longer than kMaxDatagram bytes is dropped unread as to its content.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velor::loopback {

inline constexpr std::size_t kMaxDatagram = 256;
inline constexpr std::string_view kQuitText = "quit";

// Whether `data` sent from `sender` (IPv4 address in network byte order) is
// the quit request.
bool IsQuit(std::string_view data, std::uint32_t sender);

class Listener {
 public:
  Listener() = default;
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds the socket: 0, or the Winsock number of the failed call.
  std::uint32_t Open();
  bool open() const { return fd_ >= 0; }
  // The bound port (host byte order); 0 when not open.
  std::uint16_t port() const { return port_; }
  // Waits up to `timeout_ms` for a datagram and reads every one pending;
  // true when one of them was the quit request.
  bool WaitForQuit(int timeout_ms);
  void Close();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace velor::loopback
