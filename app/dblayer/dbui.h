// How the database layer reaches the user: its error and information boxes,
// the fatal-error path and the progress window of its long runs, all through
// the foundation's dialogs (and so the GUI layer, which tests replace with
// its headless implementation). Texts are Windows-1252.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velor::foundation {
class TProgressPct;
}

namespace velor::dblayer::detail {

// Error box (caption "Error" when nil), with a beep.
void ErrorBox(const char* caption, const std::string& text);
// Information box.
void InfoBox(const char* caption, const std::string& text);

// The engine's fatal diagnostics (its message-box hook, installed while the
// session lives): `ansi_text` under `title` in an error box of the GUI layer,
// before the engine ends the process; without a GUI layer, on the standard
// error stream.
void ShowEngineFatal(const char* ansi_text, const char* title);

// The foundation's fatal-error path: raises in its raise mode, else shows
// the error box and ends the process with `exit_code`.
[[noreturn]] void FatalError(int exit_code, const std::string& text);

// A progress window: a caption, one text line, a gauge from `min` to `max`
// and an optional Cancel button, shown while it lives.
class Progress {
 public:
  Progress(const char* caption, const std::string& line, int min, int max, bool with_cancel);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Moves the bar and lets pending events run.
  void SetPosition(int position);
  // Lets pending events run; true once Cancel was pressed or the
  // application is ending.
  bool Cancelled();

 private:
  std::unique_ptr<foundation::TProgressPct> window_;
};

}  // namespace velor::dblayer::detail
