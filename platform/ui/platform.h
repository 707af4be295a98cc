// The GUI layer's process-wide services: everything the program's windows and
// its foundation ask of the window system. One implementation is installed
// per process: Qt in the program, the headless recorder in tests.
//
//   velor::ui::Platform().Beep();
//   int id = velor::ui::MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION);
//
// Texts crossing this interface are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/dialogs.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/printer.h"
#include "ui/progress.h"
#include "ui/timer.h"

namespace velor::ui {

// A top-level window as the platform knows it; 0 is none.
using WindowHandle = std::uintptr_t;

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2, FullScreen = 3 };

struct WindowInfo {
  WindowHandle handle = 0;
  Rect frame;            // outer frame rectangle, screen coordinates
  bool showing = false;  // visible on screen
};

struct WindowPlacement {
  Rect normal;  // outer frame rectangle in the normal (restored) state
  WindowState state = WindowState::Normal;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

enum class Cursor { Default, Arrow, HourGlass, IBeam, HandPoint };

// GetSystemMetrics indexes the windows ask for.
enum SystemMetricId : int {
  SM_CXVSCROLL = 2,   // width of a vertical scroll bar
  SM_CYBORDER = 6,    // height of a window border
  SM_CXHTHUMB = 10,   // width of a horizontal scroll bar's thumb
  SM_CYVSCROLL = 20,  // height of a vertical scroll bar's arrow
  SM_CXHSCROLL = 21,  // width of a horizontal scroll bar's arrow
};

struct LocaleInfo {
  char decimal_separator = '.';
  char thousand_separator = ',';
};

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // Modal dialogs. Each lets pending events run while it is up.
  // The result of the button pressed.
  virtual int ShowMessage(const MessageDialog& dialog) = 0;
  // The text accepted with the OK button (at most max_length bytes), or
  // nullopt when cancelled.
  virtual std::optional<std::string> ShowInput(const InputDialog& dialog) = 0;
  // The save dialog: the path chosen (as the file system spells it, the
  // extension added when it was left out), or nullopt when cancelled.
  virtual std::optional<std::string> AskSaveFileName(const SaveFileDialog& dialog) = 0;
  // The font dialog on `font`; true and `font` changed when accepted.
  virtual bool ChooseFont(Font& font) = 0;
  // The printer set-up dialog: the system's printers and the PDF-file
  // printer to choose among; true when accepted (GlobalPrinter may change).
  virtual bool PrinterSetup() = 0;

  // A pop-up menu of `items` (Windows-1252, "&" marks a mnemonic) with its
  // top-left corner at the screen point `at`, shown modally: the index of
  // the item chosen, or -1 when the menu was dismissed.
  virtual int PopupMenu(const std::vector<std::string>& items, Point at) = 0;

  // A new progress host, hidden.
  virtual std::unique_ptr<ProgressWindow> CreateProgressWindow() = 0;

  // The process-wide printer chosen in printer set-up.
  virtual Printer& GlobalPrinter() = 0;

  // A canvas on the screen for measuring text (nothing drawn on it shows).
  virtual Canvas& ScreenCanvas() = 0;

  // Screen geometry: the primary screen's rectangle, and the available
  // geometry (less task bars) of every screen, the primary one first.
  virtual Rect ScreenRect() = 0;
  virtual std::vector<Rect> WorkAreas() = 0;
  Rect WorkArea() {
    auto areas = WorkAreas();
    return areas.empty() ? ScreenRect() : areas.front();
  }

  // The window that has the user's focus, if any of the program's.
  virtual std::optional<WindowInfo> ActiveWindow() = 0;
  // Placement of a top-level window; nullopt / false for an unknown handle.
  virtual std::optional<WindowPlacement> GetWindowPlacement(WindowHandle window) = 0;
  virtual bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) = 0;
  // Shows a top-level window and brings it to the front; false for an
  // unknown handle.
  virtual bool ShowWindow(WindowHandle window) = 0;

  // Screen position of the mouse when the last input event arrived
  // (GetMessagePos), signed on every screen.
  virtual Point MessagePos() = 0;

  // Timers tick from the event pump; `on_tick` runs on the UI thread. The
  // timer is created disabled with interval 1000.
  virtual std::unique_ptr<Timer> CreateTimer(std::function<void()> on_tick) = 0;
  // Milliseconds since an arbitrary start (GetTickCount), never decreasing.
  virtual std::uint64_t TickCount() = 0;
  // Local date and time.
  virtual DateTime Now() = 0;

  virtual LocaleInfo Locale() = 0;

  // GetSystemMetrics for the SystemMetricId values, in pixels; 0 for others.
  virtual int SystemMetric(int id) = 0;

  // The screen cursor (Screen.Cursor) that shows over every window.
  virtual void SetCursor(Cursor cursor) = 0;
  virtual Cursor GetCursor() = 0;

  // The standard system beep.
  virtual void Beep() = 0;

  virtual void SetClipboardText(std::string_view text) = 0;
  virtual std::string ClipboardText() = 0;

  // Opens a document or address with the program the desktop associates with
  // it (no shell is involved); false when it could not be started.
  virtual bool ShellOpen(std::string_view target) = 0;
  // Whether some program is associated with the file `path`.
  virtual bool HasShellAssociation(std::string_view path) = 0;

  // Runs pending events (Application.ProcessMessages).
  virtual void ProcessMessages() = 0;
  // Asks the event loop to end (Application.Terminate); Terminated() stays
  // true from then on.
  virtual void Terminate() = 0;
  virtual bool Terminated() = 0;
  // Ends the process with `code`; the seam that tests replace.
  [[noreturn]] virtual void ExitProcess(int code) = 0;
};

// The installed services. requires: an implementation has been installed
// (aborts with a message otherwise).
PlatformServices& Platform();
// Whether one is installed.
bool HasPlatform();
// Installs `services` (not owned; nullptr uninstalls) and returns the one
// installed before.
PlatformServices* SetPlatform(PlatformServices* services);

// Shows `cursor` (the hourglass by default) over every window for its
// lifetime, then puts back the cursor that was showing.
class ScopedCursor {
 public:
  explicit ScopedCursor(Cursor cursor = Cursor::HourGlass) : saved_(Platform().GetCursor()) {
    Platform().SetCursor(cursor);
  }
  ~ScopedCursor() { Platform().SetCursor(saved_); }
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

 private:
  Cursor saved_;
};

}  // namespace velor::ui
