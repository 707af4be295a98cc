// Starting a program and waiting for it (no shell).
#pragma once

namespace velor::util {

// Starts argv[0] (searched in PATH when it has no '/') with the arguments
// `argv` (null-terminated) through posix_spawn, waits for it to end and
// stores its exit status in `exit_code` (may be null; 128 + the signal number
// when a signal ended it). `show_mode` (a window show mode) is accepted and
// ignored. Returns 0, or the Windows error number of the failure (2 when the
// program does not exist, 87 for an empty argument vector).
int RunProgram(const char* const* argv, int show_mode, int* exit_code);

}  // namespace velor::util
