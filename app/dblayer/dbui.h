// How the database layer reaches the user: its error and information boxes,
// the fatal-error path, the progress window of its long runs and the busy
// cursor. All of it goes through the GUI layer (platform/ui), so tests see
// it on the headless implementation. Texts are Windows-1252.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/progress.h"

namespace velor::dblayer::detail {

// Error box (caption "Error" when nil), with a beep.
void ErrorBox(const char* caption, std::string_view text);
// Information box.
void InfoBox(const char* caption, std::string_view text);

// The fatal-error path: in raise mode raises foundation::Exception with the
// text; otherwise shows the error box, asks the application to end, lets
// pending events run until it has, and ends the process with `exit_code`.
[[noreturn]] void FatalError(int exit_code, const std::string& text);
// Switches the raise mode (off at start).
void SetFatalErrorRaise(bool on);
bool FatalErrorRaise();

// A progress window: a caption, one text line, a gauge from `min` to `max`
// and an optional Cancel button. Shown while it lives (nothing without a
// GUI layer installed).
class Progress {
 public:
  Progress(std::string_view caption, std::string_view line, int min, int max, bool with_cancel);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Moves the bar and lets pending events run.
  void SetPosition(int position);
  // Lets pending events run; true once Cancel (or Esc, or the close box)
  // was pressed, or the application is ending.
  bool Cancelled();

 private:
  std::unique_ptr<ui::ProgressWindow> window_;
  int min_, max_;
  bool with_cancel_;
  bool cancelled_ = false;
};

}  // namespace velor::dblayer::detail
