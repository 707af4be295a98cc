// The event guard: an exception never leaves a window's event handler. Every
// Qt event handler of the windows layer runs its body through Guarded, which
// shows what went wrong in an error box and lets the event loop go on.
//
//   void mousePressEvent(QMouseEvent* e) override {
//     Guarded([&] { model_.MouseDown(...); });
//   }
#pragma once

#include <exception>
#include <utility>

namespace velor::navi {

// An error box with the exception's message (Windows-1252), captioned with
// ApplicationTitle().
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
