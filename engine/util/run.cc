/*
 * Runs a program with the caller's environment, blocks until it ends and reports failures as
 * Windows error numbers.
 */
#include "util/run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "winerror/winerror.h"

extern char** environ;

namespace velor::util {

int RunProgram(const char* const* argv, int /*show_mode*/, int* exit_code) {
  if (!argv || !argv[0] || !*argv[0]) return static_cast<int>(winerror::kInvalidParameter);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (rc != 0) return static_cast<int>(winerror::FromErrno(rc));
  int status = 0;
  // A signal handler can interrupt the wait; waiting again avoids leaving the child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return static_cast<int>(winerror::FromErrno(errno));
  }
  if (exit_code) {
    if (WIFEXITED(status))
      *exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      *exit_code = 128 + WTERMSIG(status);
    else
      *exit_code = 0;
  }
  return 0;
}

}  // namespace velor::util
