// The headless GUI platform for tests: it records what the program shows and
// answers its dialogs from a script. Constructing one installs it as the
// process-wide platform; destroying it puts back the one before.
//
//   velor::ui::headless::Headless ui;
//   ui.Queue(Answer::Button("No"));
//   EXPECT_EQ(IDNO, velor::ui::MessageBox(text, caption, MB_YESNO));
//   EXPECT_EQ(caption, ui.Dialogs().back().caption);
//
// A dialog that opens with no answer left fails the test: the failure handler
// gets a description naming the dialog (its kind, caption and text). The
// default handler prints it to stderr and aborts, so that no caller can
// swallow it; a handler that returns makes the dialog give 0 / cancel.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/headless/answer.h"
#include "ui/headless/progress_host.h"
#include "ui/headless/recording_canvas.h"
#include "ui/headless/recording_printer.h"
#include "ui/platform.h"

namespace velor::ui::headless {

enum class DialogKind { Message, Input, SaveFile, ChooseFont, PrinterSetup, Menu };

// One modal dialog as it was shown, with its outcome.
struct ShownDialog {
  DialogKind kind = DialogKind::Message;
  std::string caption;
  std::string text;       // message text, the input prompt, or the name suggested
  MessageDialog message;  // kind Message: everything it was given
  InputDialog input;      // kind Input
  SaveFileDialog save;    // kind SaveFile
  int result = 0;         // result of the button pressed (0: none)
  std::string typed;      // kinds Input and SaveFile: the edit's text when it closed
  std::vector<std::string> items;  // kind Menu: the items
  Point at;                        // kind Menu: where it popped up
  // Kind Message: the top-left the thread's creation hooks gave the box
  // (sized as the dialog layout lays it out with the test font); nullopt
  // when no hook was installed as it opened.
  std::optional<Point> placed;
};

class Headless : public PlatformServices {
 public:
  Headless();
  ~Headless() override;
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // --- script -------------------------------------------------------------
  void Queue(Answer answer) { answers_.push_back(std::move(answer)); }
  std::size_t PendingAnswers() const { return answers_.size(); }
  using FailureHandler = std::function<void(const std::string& description)>;
  // nullptr restores the default (stderr and abort).
  void SetFailureHandler(FailureHandler handler) { failure_ = std::move(handler); }
  const std::vector<ShownDialog>& Dialogs() const { return dialogs_; }

  // --- printer ------------------------------------------------------------
  RecordingPrinter& TestPrinter() { return printer_; }
  const std::vector<PrintedDocument>& Documents() const { return printer_.Documents(); }

  // --- clock and timers ---------------------------------------------------
  void SetNow(const DateTime& now);
  // Moves the clock on by `ms`, firing every enabled timer that falls due on
  // the way, in time order, each as often as it falls due.
  void Advance(std::uint64_t ms);

  // --- screen and windows -------------------------------------------------
  void SetScreen(const Rect& screen, std::vector<Rect> work_areas);
  void SetScreenDpi(int dpi) { screen_canvas_.SetResolution(dpi, dpi); }
  // A top-level window the tests pretend exists; returns its handle.
  WindowHandle AddWindow(const WindowPlacement& placement, bool showing = true);
  void SetShowing(WindowHandle window, bool showing);
  bool Showing(WindowHandle window) const;
  // 0: no active window.
  void SetActiveWindow(WindowHandle window) { active_ = window; }
  void SetMessagePos(Point p) { message_pos_ = p; }

  // --- the rest -----------------------------------------------------------
  void SetLocale(LocaleInfo locale) { locale_ = locale; }
  // GetSystemMetrics answers: 17 for the scroll-bar sizes, 1 for the border.
  void SetSystemMetric(int id, int value) { metrics_[id] = value; }
  int Beeps() const { return beeps_; }
  const std::vector<Cursor>& CursorHistory() const { return cursors_; }
  const std::vector<std::string>& ShellOpens() const { return shell_opens_; }
  void SetShellOpenSucceeds(bool ok) { shell_ok_ = ok; }
  void SetShellAssociation(bool present) { shell_association_ = present; }
  int Pumps() const { return pumps_; }
  // Runs on every ProcessMessages (a user acting while work goes on).
  void SetPumpHook(std::function<void()> hook) { pump_hook_ = std::move(hook); }
  // Replaces ending the process; when the handler returns, the process ends.
  void SetExitHandler(std::function<void(int code)> handler) { exit_ = std::move(handler); }
  // Named icons that SetIcon can load, and whether the system ones load.
  void AddIcon(std::string name, Size size) { icons_[std::move(name)] = size; }
  void SetSystemIconsLoad(bool load) { system_icons_load_ = load; }
  // The progress hosts alive now, oldest first.
  const std::vector<HeadlessProgress*>& ProgressWindows() const { return progress_; }
  RecordingCanvas& TestScreenCanvas() { return screen_canvas_; }

  // --- PlatformServices ---------------------------------------------------
  int ShowMessage(const MessageDialog& dialog) override;
  std::optional<std::string> ShowInput(const InputDialog& dialog) override;
  // The save dialog is answered as an input prompt whose edit holds the name
  // suggested ("Guardar" / "Cancelar"): Type gives the path, Enter alone the
  // name suggested; the extension is added to a name without one.
  std::optional<std::string> AskSaveFileName(const SaveFileDialog& dialog) override;
  bool ChooseFont(Font& font) override;
  bool PrinterSetup() override;
  int PopupMenu(const std::vector<std::string>& items, Point at) override;
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  Printer& GlobalPrinter() override { return printer_; }
  Canvas& ScreenCanvas() override { return screen_canvas_; }
  Rect ScreenRect() override { return screen_; }
  std::vector<Rect> WorkAreas() override { return work_areas_; }
  std::optional<WindowInfo> ActiveWindow() override;
  std::optional<WindowPlacement> GetWindowPlacement(WindowHandle window) override;
  bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) override;
  bool ShowWindow(WindowHandle window) override;
  Point MessagePos() override { return message_pos_; }
  std::unique_ptr<Timer> CreateTimer(std::function<void()> on_tick) override;
  std::uint64_t TickCount() override { return tick_; }
  DateTime Now() override;
  LocaleInfo Locale() override { return locale_; }
  int SystemMetric(int id) override;
  void SetCursor(Cursor cursor) override;
  Cursor GetCursor() override { return cursor_; }
  void Beep() override { ++beeps_; }
  void SetClipboardText(std::string_view text) override { clipboard_ = std::string(text); }
  std::string ClipboardText() override { return clipboard_; }
  bool ShellOpen(std::string_view target) override;
  bool HasShellAssociation(std::string_view) override { return shell_association_; }
  void ProcessMessages() override;
  void Terminate() override { terminated_ = true; }
  bool Terminated() override { return terminated_; }
  [[noreturn]] void ExitProcess(int code) override;

  // Internal: used by the timers and progress hosts.
  struct TimerState {
    std::function<void()> on_tick;
    int interval = 1000;
    bool enabled = false;
    std::uint64_t due = 0;
    std::uint64_t order = 0;  // creation order, breaks ties
  };
  std::uint64_t Tick() const { return tick_; }
  void Forget(HeadlessProgress* window);
  bool LoadIcon(std::string_view name, bool system, Size& size) const;

 private:
  std::optional<Answer> NextAnswer(const std::string& dialog_caption,
                                   const std::string& description);
  void Fail(const std::string& description);
  // The answers to a dialog with one edit (holding `edit`, all selected, at
  // most `limit` bytes) and an OK and a Cancel button; records `shown`.
  std::optional<std::string> AnswerEdit(ShownDialog& shown, const std::string& description,
                                        std::string edit, std::size_t limit,
                                        const std::string& ok_caption,
                                        const std::string& cancel_caption);

  PlatformServices* previous_ = nullptr;
  std::deque<Answer> answers_;
  FailureHandler failure_;
  int failures_ = 0;  // failures reported so far; a dialog stops at a new one
  std::vector<ShownDialog> dialogs_;
  RecordingPrinter printer_;
  RecordingCanvas screen_canvas_;

  std::uint64_t tick_ = 0;
  std::int64_t epoch_ms_ = 0;  // local time of tick 0, milliseconds since 1970
  std::vector<std::weak_ptr<TimerState>> timers_;
  std::uint64_t timer_order_ = 0;

  Rect screen_{0, 0, 1920, 1080};
  std::vector<Rect> work_areas_{{0, 0, 1920, 1040}};
  struct WindowEntry {
    WindowPlacement placement;
    bool showing = true;
  };
  std::map<WindowHandle, WindowEntry> windows_;
  WindowHandle next_window_ = 0x1000;
  WindowHandle active_ = 0;
  Point message_pos_;

  LocaleInfo locale_;
  std::map<int, int> metrics_{{SM_CXVSCROLL, 17}, {SM_CYVSCROLL, 17}, {SM_CXHSCROLL, 17},
                              {SM_CXHTHUMB, 17},  {SM_CYBORDER, 1}};
  Cursor cursor_ = Cursor::Default;
  std::vector<Cursor> cursors_;
  int beeps_ = 0;
  std::string clipboard_;
  std::vector<std::string> shell_opens_;
  bool shell_ok_ = true;
  bool shell_association_ = true;
  int pumps_ = 0;
  std::function<void()> pump_hook_;
  bool terminated_ = false;
  std::function<void(int)> exit_;
  std::map<std::string, Size> icons_;
  bool system_icons_load_ = true;
  std::vector<HeadlessProgress*> progress_;
};

}  // namespace velor::ui::headless
