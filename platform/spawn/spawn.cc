#include "spawn/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "winerror/winerror.h"

extern char** environ;

namespace velor::spawn {
namespace {

// Closes every descriptor above 2 but `keep` (async-signal-safe: runs
// after fork).
void CloseInherited(int keep) {
  unsigned k = static_cast<unsigned>(keep);
  bool ok = k <= 3 || ::syscall(SYS_close_range, 3u, k - 1, 0u) == 0;
  if (ok && ::syscall(SYS_close_range, k + 1, ~0u, 0u) == 0) return;
  long max = ::sysconf(_SC_OPEN_MAX);
  if (max < 0 || max > INT_MAX) max = 1024;
  for (int fd = 3; fd < max; ++fd)
    if (fd != keep) ::close(fd);
}

// In the child: go to the folder, shed descriptors, run the program; on a
// failure, the errno goes up the report pipe and the child ends.
[[noreturn]] void RunChild(char* const* argv, const char* folder, int report) {
  // The caller's blocked signals and an ignored SIGPIPE would pass to the
  // program through exec; it starts with neither.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &fallback, nullptr);
  int err = 0;
  if (folder && ::chdir(folder) != 0) {
    err = errno;
  } else {
    CloseInherited(report);
    ::execve(argv[0], argv, environ);
    err = errno;
  }
  while (::write(report, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

std::uint32_t Reap(pid_t pid, int options, bool* ended, int* exit_code) {
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid, &status, options)) < 0 && errno == EINTR) {
  }
  if (r < 0) return winerror::FromErrno(errno);
  *ended = r == pid;
  if (*ended && exit_code) *exit_code = StatusCode(status);
  return 0;
}

}  // namespace

std::uint32_t Start(const std::vector<std::string>& argv, const std::string& folder, Mode mode,
                    Child* child) {
  *child = Child{};
  if (argv.empty() || argv[0].empty()) return winerror::kInvalidParameter;
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const char* dir = folder.empty() ? nullptr : folder.c_str();

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return winerror::FromErrno(errno);
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return winerror::FromErrno(err);
  }
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (mode == Mode::kDetached) {
      // The grandchild runs the program; this middle child ends at once, so
      // the program is handed to init and never becomes our zombie.
      ::setsid();
      pid_t grandchild = ::fork();
      if (grandchild < 0) {
        int err = errno;
        while (::write(pipe_fds[1], &err, sizeof err) < 0 && errno == EINTR) {
        }
        ::_exit(127);
      }
      if (grandchild > 0) ::_exit(0);
    }
    RunChild(args.data(), dir, pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  // The report pipe closes unread when exec succeeds (close-on-exec).
  int err = 0;
  ssize_t got;
  while ((got = ::read(pipe_fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(pipe_fds[0]);
  bool failed = got == static_cast<ssize_t>(sizeof err);
  if (mode == Mode::kDetached || failed) {
    bool ended = false;
    Reap(pid, 0, &ended, nullptr);
  }
  if (failed) return winerror::FromErrno(err);
  if (mode == Mode::kWaitable) child->pid = pid;
  return 0;
}

std::uint32_t Poll(const Child& child, bool* ended, int* exit_code) {
  *ended = false;
  if (child.pid <= 0) return winerror::kInvalidHandle;
  return Reap(child.pid, WNOHANG, ended, exit_code);
}

}  // namespace velor::spawn
