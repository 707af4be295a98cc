// Runs a call that must not block on a FIFO in its own thread: when it has
// not returned within a generous deadline the FIFO is opened for writing
// and closed again, which frees a reader stuck in open or read, so that a
// test of a blocking call fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace velor::foundation::test {

// Runs `fn` and returns whether it returned by itself (false: it blocked
// until the FIFO `fifo` was released).
template <class Fn>
bool ReturnsWithoutAWriter(const std::string& fifo, Fn&& fn) {
  auto done = std::async(std::launch::async, std::forward<Fn>(fn));
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

}  // namespace velor::foundation::test
