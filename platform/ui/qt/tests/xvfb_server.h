// Starting an Xvfb of a program's own, for the tests (own_x_server.h) and
// the benchmarks that need a real X server: the server picks a free display
// number itself and writes it once it accepts clients, so programs running
// side by side never share one and nobody waits a guessed time. Header only,
// without GoogleTest or Qt, so that a benchmark can take it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velor::ui::qt::test {

struct XvfbServer {
  pid_t pid = 0;         // 0 when it is not running
  std::string display;   // ":N"
  std::string problem;   // why it is not running
};

// The first `name` on PATH, or empty.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    if (!candidate.empty()) {
      candidate += "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Starts `args` (the program's path first) with its output to /dev/null and
// `pass_fd` (unless -1) as the child's descriptor `child_fd`; the child ends
// with the calling program, also when a time limit kills the program before
// its own tear-down. The child's pid, -1 when fork failed.
inline pid_t SpawnQuiet(std::vector<std::string> args, int pass_fd = -1, int child_fd = -1) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  if (pass_fd >= 0) {
    if (pass_fd == child_fd)
      fcntl(child_fd, F_SETFD, 0);  // kept open across the exec
    else
      dup2(pass_fd, child_fd);
  }
  // Its chatter (font paths, keymap warnings) stays out of the output.
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  dup2(null, 2);
  execv(argv[0], argv.data());
  _exit(127);
}

// Starts Xvfb with one screen of width x height (24 bits), without a window
// manager, and waits (at most `deadline_ms`) until it reports its display.
// The server ends with the calling program; StopXvfbServer ends it before.
inline XvfbServer StartXvfbServer(int width, int height, int deadline_ms) {
  XvfbServer s;
  const std::string program = FindOnPath("Xvfb");
  if (program.empty()) {
    s.problem = "Xvfb is not installed (Debian package xvfb): this test needs a real X server";
    return s;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    s.problem = std::string("pipe: ") + std::strerror(errno);
    return s;
  }
  // The child's descriptor 3 is the pipe's write end.
  constexpr int kChildFd = 3;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = SpawnQuiet({program, "-displayfd", std::to_string(kChildFd), "-screen", "0",
                                screen, "-nolisten", "tcp"},
                               fds[1], kChildFd);
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    s.problem = std::string("fork: ") + std::strerror(errno);
    return s;
  }
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  bool done = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the server ended before it was ready
    if (c == '\n') {
      done = true;
      break;
    }
    number += c;
  }
  close(fds[0]);
  if (!done || number.empty()) {
    s.problem = "Xvfb did not report a display within " + std::to_string(deadline_ms / 1000) +
                " s (last read: \"" + number + "\")";
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return s;
  }
  s.pid = pid;
  s.display = ":" + number;
  return s;
}

// Ends a server StartXvfbServer started.
inline void StopXvfbServer(XvfbServer& s) {
  if (s.pid == 0) return;
  kill(s.pid, SIGTERM);
  waitpid(s.pid, nullptr, 0);
  s.pid = 0;
  s.display.clear();
}

}  // namespace velor::ui::qt::test
