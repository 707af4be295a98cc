// Starting programs without a shell: an argument vector, a working folder,
// the environment as it is, no descriptor but 0, 1 and 2 inherited, and no
// signal blocked or SIGPIPE ignored because the caller has them so.
//
// The program is argv[0] exactly as given (no PATH search: a name without a
// folder would otherwise run whatever the search finds first). A program
// that cannot be started (missing, not executable, a working folder that
// does not exist) is reported by Start itself with the Windows number of the
// failure, as CreateProcess reports it; nothing is left running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velor::spawn {

enum class Mode {
  kWaitable,  // the caller polls for the child's end (Poll)
  kDetached,  // start and forget: the child is nobody's to wait for, and
              // leaves no zombie behind in the caller
};

// A started child; pid 0 for a detached one.
struct Child {
  pid_t pid = 0;
};

// Starts `argv` (argv[0] the program, non-empty) in `folder` (empty: the
// caller's current folder). 0, or 87 for an empty vector, or the Windows
// number of the failure (2 no such program or folder, 5 not executable).
std::uint32_t Start(const std::vector<std::string>& argv, const std::string& folder, Mode mode,
                    Child* child);

// Whether a waitable child has ended, without blocking; when it has,
// *exit_code gets its exit status (128 + the signal number when a signal
// ended it) and the child is reaped. 0, or the Windows number of the failure.
std::uint32_t Poll(const Child& child, bool* ended, int* exit_code);

}  // namespace velor::spawn
