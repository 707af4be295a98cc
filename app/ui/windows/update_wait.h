// Running a helper program while the program keeps painting: the child is
// polled, the GUI layer's events are pumped between polls, and for the
// updater a loopback listener waits for its request to quit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velor::navi {

struct UpdateWaitHooks {
  // The main window disabled during the run (false) and enabled after (true).
  std::function<void(bool enabled)> set_main_enabled;
  // On the quit request, before the program ends: the session's settings
  // (the main window's place, its closing keys, the search history) saved.
  std::function<void()> save_session;
};

// Starts `argv` in `folder` with "-notif:<port>|<lock file>" appended and
// waits for it. The lock file "upd<pid>.lck" lives in `lock_folder` while
// the child runs: a leftover that a live holder keeps gives false with code
// 0 and starts nothing; a stale one is cleared and taken. True with *code
// the child's exit code (128 + the signal that ended it); false with *code
// the Winsock or Windows number of the failure. On the quit request the
// socket closes, save_session runs and the program ends with exit code 0,
// leaving the lock file to go with the process.
bool RunAndListen(std::vector<std::string> argv, const std::string& folder,
                  const std::string& lock_folder, const UpdateWaitHooks& hooks, int* code);

// Starts `argv` and waits for it, pumping events between waits of at most
// 50 ms. True with *code the exit code; false with the Windows number.
bool RunAndWait(const std::vector<std::string>& argv, int* code);

// Whether RunAndListen is waiting (closing the main window is refused then).
bool WaitingForUpdater();

}  // namespace velor::navi
