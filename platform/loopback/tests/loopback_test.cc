/*
 * Checks the quit request at two levels: IsQuit alone against a table of payloads and senders,
 * then a Listener fed through real UDP sockets. Send plays the helper program from a chosen
 * loopback address, so the listener has to be open before it is called. The last test searches the
 * process's own descriptors for the listener's socket to inspect its flags.
 */
#include "loopback/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace velor::loopback {
namespace {

std::uint32_t Addr(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

TEST(QuitTest, PayloadLengthAndSender) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, because some payloads contain NULs. The padded cases
    // sit on both sides of the limit: 4 + 252 is 256 bytes and accepted, 4 + 253 is 257 and
    // refused.
    std::string data;
    const char* sender;
    bool quit;
  } cases[] = {
      {"the four bytes", "quit", "127.0.0.1", true},
      {"NUL-terminated", std::string("quit\0", 5), "127.0.0.1", true},
      {"zero-padded to the limit", "quit" + std::string(252, '\0'), "127.0.0.1", true},
      {"bytes after the NUL", std::string("quit\0xyz", 8), "127.0.0.1", true},
      {"any loopback sender", "quit", "127.200.3.4", true},
      {"over the limit", "quit" + std::string(253, '\0'), "127.0.0.1", false},
      {"case differs", "QUIT", "127.0.0.1", false},
      {"prefix only", "qui", "127.0.0.1", false},
      {"trailing byte", "quitx", "127.0.0.1", false},
      {"trailing newline", "quit\n", "127.0.0.1", false},
      {"empty", "", "127.0.0.1", false},
      {"leading NUL", std::string("\0quit", 5), "127.0.0.1", false},
      {"non-loopback sender", "quit", "192.168.1.5", false},
      {"sender 128.0.0.1", "quit", "128.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.quit, IsQuit(c.data, Addr(c.sender))) << c.what;
}

// Sends `data` to the listener's port from a socket bound to `from`.
void Send(std::uint16_t port, const std::string& data, const char* from = "127.0.0.1") {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  // The source port stays 0, so the system picks a free one for each call.
  sockaddr_in src{};
  src.sin_family = AF_INET;
  src.sin_addr.s_addr = Addr(from);
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src));
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(port);
  dst.sin_addr.s_addr = Addr("127.0.0.1");
  ASSERT_EQ(static_cast<ssize_t>(data.size()),
            sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&dst), sizeof dst));
  close(fd);
}

TEST(ListenerTest, HearsOnlyTheRequest) {
  Listener l;
  ASSERT_EQ(0u, l.Open());
  ASSERT_NE(0, l.port());
  EXPECT_FALSE(l.WaitForQuit(0));  // nothing pending

  Send(l.port(), "quit!");
  // 304 bytes in all: refused for its length although the text before the NUL is right.
  Send(l.port(), "quit" + std::string(300, '\0'));
  EXPECT_FALSE(l.WaitForQuit(500));

  Send(l.port(), "xx");
  // Queued behind "xx", so this also shows that one wait reads past a datagram that is not the
  // request.
  Send(l.port(), "quit", "127.0.0.2");
  EXPECT_TRUE(l.WaitForQuit(500));

  l.Close();
  EXPECT_FALSE(l.open());
  EXPECT_FALSE(l.WaitForQuit(0));
}

TEST(ListenerTest, SocketIsCloseOnExec) {
  Listener l;
  ASSERT_EQ(0u, l.Open());
  bool found = false;
  // The listener does not reveal its descriptor, so it is recognised by its port; getsockname
  // fails on descriptors that are not sockets. The search starts after the three standard streams.
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET &&
        ntohs(a.sin_port) == l.port()) {
      found = true;
      EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC);
      EXPECT_EQ(Addr("127.0.0.1"), a.sin_addr.s_addr);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velor::loopback
