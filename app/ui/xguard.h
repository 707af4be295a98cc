// The guard every event handler of the windows runs its body through: no
// exception may cross the window system's event loop, so one that escapes a
// handler is shown to the user and the loop goes on.
#pragma once

#include <exception>
#include <utility>

namespace velor::navi {

// The error box for an exception that reached the event loop: its message,
// error icon, captioned with the application title.
void ShowException(const std::exception& e);

// Runs `fn`; a std::exception it throws goes to ShowException. Returns
// whether `fn` ran to its end.
template <class Fn>
bool Guarded(Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const std::exception& e) {
    ShowException(e);
    return false;
  }
}

}  // namespace velor::navi
