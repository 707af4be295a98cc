/*
 * Plays the platform in memory for tests: dialogs take their answers from a queue, the clock moves
 * in Advance, and windows, icons and metrics are looked up in tables. Each dialog method fills a
 * ShownDialog, draws on NextAnswer and appends the record to dialogs_, whether or not the dialog
 * was properly closed. A script that does not fit ends in Fail, whose counter the dialog loops
 * watch to stop. Now and the timers share tick_, so wall-clock time and timer callbacks stay in
 * step.
 */
#include "ui/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "codepage/codepage.h"
#include "ui/cbt_hook.h"
#include "ui/dialog_layout.h"
#include "ui/errors.h"
#include "ui/headless/test_font.h"

namespace velor::ui::headless {

namespace {

// Windows-1252 bytes made readable for a failure message.
std::string Readable(std::string_view bytes) {
  return codepage::ToUtf8(codepage::Page::Cp1252, bytes);
}

// Bytes outside A to Z pass unchanged whatever the locale, so accented Windows-1252 letters still
// compare by case.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A caption as compared by Answer::Button: "&" dropped, ASCII case folded.
std::string Plain(std::string_view caption) {
  // "&Yes" and "YES" both become "yes". Doubled ampersands vanish as well: "A&&B" becomes "ab".
  std::string out;
  for (char c : caption)
    if (c != '&') out += AsciiLower(c);
  return out;
}

// The mnemonic letter of a caption (the byte after its first single "&"), 0 none.
char Mnemonic(std::string_view caption) {
  // Comparing i + 1 with the size keeps the look-ahead in range, lets an empty caption skip the
  // loop, and makes a lone "&" at the end no mnemonic.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled "&" is a literal ampersand, so both bytes are stepped over: "A&&B&C" gives 'c',
    // not '&'.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return AsciiLower(caption[i + 1]);
  }
  return 0;
}

std::string DescribeAnswer(const Answer& a) {
  switch (a.kind) {
    case Answer::Kind::Button:
      return "button '" + Readable(a.text) + "'";
    case Answer::Kind::Result:
      return "result " + std::to_string(a.result);
    case Answer::Kind::Key:
      return "key " + std::to_string(static_cast<int>(a.key));
    case Answer::Kind::Alt:
      return std::string("Alt+") + a.mnemonic;
    case Answer::Kind::Type:
    case Answer::Kind::TypeOnly:
      return "typed '" + Readable(a.text) + "'";
    case Answer::Kind::ChooseFont:
      return "font '" + a.font.name + "'";
    case Answer::Kind::Menu:
      return "menu item " + std::to_string(a.result);
  }
  // Reached only by a value that is none of the enumerators.
  return "answer";
}

// The handle given to the caller. It shares its TimerState with the platform, which has to lock
// its own reference before use; once the handle is destroyed the state expires and Advance drops
// the entry. Since owner_ is a plain reference, the Headless must outlive calls to the setters.
class HeadlessTimer : public Timer {
 public:
  HeadlessTimer(Headless& owner, std::shared_ptr<Headless::TimerState> state)
      : owner_(owner), state_(std::move(state)) {}
  void SetInterval(int ms) override {
    state_->interval = ms;
    // A new interval restarts the countdown from the current tick, even on a running timer. A
    // negative one counts as 0 here, as the cast would otherwise wrap to a huge due time.
    state_->due = owner_.Tick() + static_cast<std::uint64_t>(std::max(ms, 0));
  }
  int Interval() const override { return state_->interval; }
  void SetEnabled(bool on) override {
    // Only the change from off to on restarts the countdown; enabling a running timer again leaves
    // its due time alone.
    if (on && !state_->enabled)
      state_->due = owner_.Tick() + static_cast<std::uint64_t>(std::max(state_->interval, 0));
    state_->enabled = on;
  }
  bool Enabled() const override { return state_->enabled; }

 private:
  Headless& owner_;
  std::shared_ptr<Headless::TimerState> state_;
};

// The fields are taken as they stand, with no time-zone shift, and FromEpochMs reads them back the
// same way.
std::int64_t ToEpochMs(const DateTime& t) {
  using namespace std::chrono;
  auto days = sys_days(year{t.year} / month{static_cast<unsigned>(t.month)} /
                       day{static_cast<unsigned>(t.day)});
  auto tp =
      days + hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{t.millisecond};
  return duration_cast<milliseconds>(tp.time_since_epoch()).count();
}

DateTime FromEpochMs(std::int64_t ms) {
  using namespace std::chrono;
  sys_time<milliseconds> tp{milliseconds{ms}};
  // Rounding down rather than toward zero keeps the time of day non-negative before 1970: -1 ms
  // falls on the previous day at 23:59:59.999.
  auto days = floor<std::chrono::days>(tp);
  year_month_day ymd{days};
  hh_mm_ss hms{tp - days};
  DateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(hms.hours().count());
  t.minute = static_cast<int>(hms.minutes().count());
  t.second = static_cast<int>(hms.seconds().count());
  t.millisecond = static_cast<int>(hms.subseconds().count());
  return t;
}

}  // namespace

// --------------------------------------------------------------- platform

Headless::Headless() : epoch_ms_(ToEpochMs({2024, 3, 15, 12, 0, 0, 0})) {
  // The destructor hands this value back to SetPlatform, so nested instances have to be destroyed
  // in the reverse order of their creation.
  previous_ = SetPlatform(this);
}

Headless::~Headless() {
  SetPlatform(previous_);
}

void Headless::Fail(const std::string& description) {
  // Counted before the handler runs: a handler may return, and the dialog loops then see the
  // changed count and stop. Without a handler the process aborts.
  ++failures_;
  if (failure_) {
    failure_(description);
    return;
  }
  std::fprintf(stderr, "headless ui: %s\n", description.c_str());
  std::fflush(stderr);
  std::abort();
}

// Gives nullopt only after calling Fail, so callers can simply leave their loop without reporting
// anything themselves.
std::optional<Answer> Headless::NextAnswer(const std::string& dialog_caption,
                                           const std::string& description) {
  if (answers_.empty()) {
    Fail("unanswered " + description);
    return std::nullopt;
  }
  // Taken off the queue before the caption check, so an answer meant for another dialog is used up
  // as well and cannot reach the next one.
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  if (a.for_caption && *a.for_caption != dialog_caption) {
    Fail(DescribeAnswer(a) + " meant for '" + Readable(*a.for_caption) + "' reached " +
         description);
    return std::nullopt;
  }
  return a;
}

int Headless::ShowMessage(const MessageDialog& d) {
  ShownDialog shown;
  shown.kind = DialogKind::Message;
  shown.caption = d.caption;
  shown.text = d.text;
  shown.message = d;
  // The layout is worked out only when a hook is there; otherwise shown.placed keeps its initial
  // value.
  if (HasCbtHooks()) {
    const Size size =
        LayoutMessageDialog(TestFontMetrics(Font{}, screen_canvas_.PixelsPerInchY()), d,
                            screen_.Width())
            .client;
    const std::optional<WindowInfo> active = ActiveWindow();
    // Without an active window, or when the dialog asks for it, the box is centred on the screen.
    // A position given in the dialog takes precedence over either centring.
    const Rect over = active && !d.centre_on_screen ? active->frame : screen_;
    shown.placed = PlaceNewWindow(0, d.position.value_or(CentredInside(size, over, WorkArea())), size);
  }
  const std::string description =
      "message box '" + Readable(d.caption) + "': \"" + Readable(d.text) + "\"";
  const int n = static_cast<int>(d.buttons.size());
  int focus = d.focus_button;
  int pressed = -1;
  // Any failure raised while the box is open changes the count and ends the loop, so the box does
  // not go on eating answers meant for later dialogs.
  const int failures = failures_;
  while (pressed < 0 && failures_ == failures) {
    std::optional<Answer> a = NextAnswer(d.caption, description);
    if (!a) break;
    switch (a->kind) {
      case Answer::Kind::Button:
        // The test on pressed stops at the first match, so of two buttons with the same plain
        // caption the earlier one is pressed.
        for (int i = 0; i < n && pressed < 0; ++i)
          if (Plain(d.buttons[i].caption) == Plain(a->text)) pressed = i;
        if (pressed < 0) Fail("no button '" + Readable(a->text) + "' in " + description);
        break;
      case Answer::Kind::Result:
        for (int i = 0; i < n && pressed < 0; ++i)
          if (d.buttons[i].result == a->result) pressed = i;
        if (pressed < 0)
          Fail("no button with result " + std::to_string(a->result) + " in " + description);
        break;
      case Answer::Kind::Key:
        // Enter falls back to the default button when the focus is out of range, whereas Space
        // then presses nothing. Tab wraps: with three buttons, focus 2 goes to 0, and a focus of
        // -1 goes to 0 too.
        if (a->key == Key::Enter)
          pressed = focus >= 0 && focus < n ? focus : d.default_button;
        else if (a->key == Key::Space)
          pressed = focus >= 0 && focus < n ? focus : -1;
        else if (a->key == Key::Escape)
          pressed = d.cancel_button;
        else if (a->key == Key::Tab && n > 0)
          focus = (focus + 1) % n;
        // The default and cancel indexes come from the caller. One past the last button counts as
        // no press, so the box waits for the next answer and the lookup after the loop stays in
        // range.
        if (pressed >= n) pressed = -1;
        break;
      case Answer::Kind::Alt:
        for (int i = 0; i < n && pressed < 0; ++i)
          if (Mnemonic(d.buttons[i].caption) == AsciiLower(a->mnemonic)) pressed = i;
        // A letter that matches no button is no failure, unlike an unknown caption or result; the
        // loop takes the next answer.
        break;
      default:
        Fail(DescribeAnswer(*a) + " cannot answer " + description);
        break;
    }
  }
  // 0 records a box that no button closed, which happens after a failure.
  shown.result = pressed >= 0 ? d.buttons[pressed].result : 0;
  dialogs_.push_back(shown);
  return shown.result;
}

std::optional<std::string> Headless::ShowInput(const InputDialog& d) {
  ShownDialog shown;
  shown.kind = DialogKind::Input;
  shown.caption = d.caption;
  shown.text = d.prompt;
  shown.input = d;
  const std::string description =
      "input prompt '" + Readable(d.caption) + "': \"" + Readable(d.prompt) + "\"";
  // A max_length of zero or less means 255 bytes. The initial text is cut to the same limit before
  // editing starts.
  const std::size_t limit = d.max_length > 0 ? static_cast<std::size_t>(d.max_length) : 255;
  return AnswerEdit(shown, description, d.initial.substr(0, limit), limit, d.ok_caption,
                    d.cancel_caption);
}

std::optional<std::string> Headless::AskSaveFileName(const SaveFileDialog& d) {
  ShownDialog shown;
  shown.kind = DialogKind::SaveFile;
  shown.caption = d.caption;
  shown.text = d.suggested_name;
  shown.save = d;
  const std::string description =
      "save dialog '" + Readable(d.caption) + "': \"" + Readable(d.suggested_name) + "\"";
  // npos switches the length limit off. AnswerEdit also stores the record, so dialogs_ keeps the
  // name as typed, before any extension is added below.
  std::optional<std::string> path = AnswerEdit(shown, description, d.suggested_name,
                                               std::string::npos, "Guardar", "Cancelar");
  // As the desktop's dialog does: a name typed without the extension gets it.
  if (path && !d.extension.empty()) {
    const std::string dot_extension = "." + d.extension;
    // Only the part after the last slash is searched for a dot. With extension "txt", "/a.b/plan"
    // becomes "/a.b/plan.txt", while "/a.b/plan.old" stays as it is.
    const std::size_t slash = path->rfind('/');
    const std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
    if (name.find('.') == std::string::npos) *path += dot_extension;
  }
  return path;
}

// The answer loop shared by the input prompt and the save dialog. It completes `shown` and appends
// it to dialogs_, so callers must not append it again. The edited text comes back only on
// acceptance; cancelling and failing both give nullopt and differ only in the recorded result.
std::optional<std::string> Headless::AnswerEdit(ShownDialog& shown, const std::string& description,
                                                std::string edit, std::size_t limit,
                                                const std::string& ok_caption,
                                                const std::string& cancel_caption) {
  bool selected = true;  // the initial text starts selected: typing replaces it
  std::optional<bool> accepted;
  // Only the first typing replaces the text, later ones append: from "abc", TypeOnly "x" and then
  // Type "y" leave "xy". Bytes past the limit are dropped without a failure.
  auto type = [&](const std::string& text) {
    if (selected) edit.clear();
    selected = false;
    edit += text;
    if (edit.size() > limit) edit.resize(limit);
  };
  const int failures = failures_;
  while (!accepted && failures_ == failures) {
    std::optional<Answer> a = NextAnswer(shown.caption, description);
    if (!a) break;
    switch (a->kind) {
      case Answer::Kind::Type:
        type(a->text);
        accepted = true;
        break;
      case Answer::Kind::TypeOnly:
        type(a->text);
        break;
      case Answer::Kind::Key:
        // Space and Tab are taken without effect, and the loop goes on.
        if (a->key == Key::Enter) accepted = true;
        if (a->key == Key::Escape) accepted = false;
        break;
      case Answer::Kind::Button:
        // The OK caption is compared first, so it wins if both captions read the same.
        if (Plain(a->text) == Plain(ok_caption))
          accepted = true;
        else if (Plain(a->text) == Plain(cancel_caption))
          accepted = false;
        else
          Fail("no button '" + Readable(a->text) + "' in " + description);
        break;
      case Answer::Kind::Result:
        if (a->result == IDOK)
          accepted = true;
        else if (a->result == IDCANCEL)
          accepted = false;
        else
          Fail("no button with result " + std::to_string(a->result) + " in " + description);
        break;
      case Answer::Kind::Alt:
        if (Mnemonic(ok_caption) == AsciiLower(a->mnemonic))
          accepted = true;
        else if (Mnemonic(cancel_caption) == AsciiLower(a->mnemonic))
          accepted = false;
        break;
      default:
        Fail(DescribeAnswer(*a) + " cannot answer " + description);
        break;
    }
  }
  // The text is recorded even when the dialog was cancelled or failed.
  shown.typed = edit;
  // IDOK and IDCANCEL stand for a closed dialog, 0 for one that a failure cut short.
  shown.result = accepted ? (*accepted ? IDOK : IDCANCEL) : 0;
  dialogs_.push_back(shown);
  if (accepted && *accepted) return edit;
  return std::nullopt;
}

// `font` is overwritten only by a ChooseFont answer. Enter or IDOK accepts the font passed in, and
// cancelling or failing leaves it untouched and returns false.
bool Headless::ChooseFont(Font& font) {
  ShownDialog shown;
  shown.kind = DialogKind::ChooseFont;
  const std::string description = "font dialog";
  std::optional<bool> accepted;
  const int failures = failures_;
  while (!accepted && failures_ == failures) {
    // This dialog has no caption, so an answer bound by For to a non-empty caption fails here.
    std::optional<Answer> a = NextAnswer("", description);
    if (!a) break;
    if (a->kind == Answer::Kind::ChooseFont) {
      font = a->font;
      accepted = true;
    } else if (a->kind == Answer::Kind::Key && a->key == Key::Enter) {
      accepted = true;
    } else if ((a->kind == Answer::Kind::Key && a->key == Key::Escape) ||
               (a->kind == Answer::Kind::Result && a->result == IDCANCEL)) {
      accepted = false;
    } else if (a->kind == Answer::Kind::Result && a->result == IDOK) {
      accepted = true;
    } else {
      Fail(DescribeAnswer(*a) + " cannot answer " + description);
    }
  }
  shown.result = accepted ? (*accepted ? IDOK : IDCANCEL) : 0;
  dialogs_.push_back(shown);
  return accepted.value_or(false);
}

// Understands only Enter, Escape, IDOK and IDCANCEL; any other answer is a failure, which ends the
// loop and returns false.
bool Headless::PrinterSetup() {
  ShownDialog shown;
  shown.kind = DialogKind::PrinterSetup;
  const std::string description = "printer set-up dialog";
  std::optional<bool> accepted;
  const int failures = failures_;
  while (!accepted && failures_ == failures) {
    std::optional<Answer> a = NextAnswer("", description);
    if (!a) break;
    if ((a->kind == Answer::Kind::Key && a->key == Key::Enter) ||
        (a->kind == Answer::Kind::Result && a->result == IDOK))
      accepted = true;
    else if ((a->kind == Answer::Kind::Key && a->key == Key::Escape) ||
             (a->kind == Answer::Kind::Result && a->result == IDCANCEL))
      accepted = false;
    else
      Fail(DescribeAnswer(*a) + " cannot answer " + description);
  }
  shown.result = accepted ? (*accepted ? IDOK : IDCANCEL) : 0;
  dialogs_.push_back(shown);
  return accepted.value_or(false);
}

// Takes a single answer instead of looping, as a choice and a dismissal both close a menu. The
// result is the item's index, or -1 after Escape or a failure; an index outside the list is a
// failure.
int Headless::PopupMenu(const std::vector<std::string>& items, Point at) {
  ShownDialog shown;
  shown.kind = DialogKind::Menu;
  shown.items = items;
  shown.at = at;
  shown.result = -1;
  std::string description = "pop-up menu (";
  for (std::size_t i = 0; i < items.size(); ++i)
    description += (i ? ", '" : "'") + Readable(items[i]) + "'";
  description += ")";
  if (std::optional<Answer> a = NextAnswer("", description)) {
    if (a->kind == Answer::Kind::Menu && a->result >= 0 &&
        a->result < static_cast<int>(items.size()))
      shown.result = a->result;
    else if (!(a->kind == Answer::Kind::Key && a->key == Key::Escape))
      Fail(DescribeAnswer(*a) + " cannot answer " + description);
  }
  dialogs_.push_back(shown);
  return shown.result;
}

int Headless::SystemMetric(int id) {
  // Looked up with find so that asking for an unset metric gives 0 without adding an entry.
  auto it = metrics_.find(id);
  return it == metrics_.end() ? 0 : it->second;
}

std::unique_ptr<ProgressWindow> Headless::CreateProgressWindow() {
  auto window = std::make_unique<HeadlessProgress>(*this);
  // The caller owns the window and the list holds only a bare pointer, so Forget has to run before
  // the window is gone.
  progress_.push_back(window.get());
  return window;
}

void Headless::Forget(HeadlessProgress* window) {
  progress_.erase(std::remove(progress_.begin(), progress_.end(), window), progress_.end());
}

bool Headless::LoadIcon(std::string_view name, bool system, Size& size) const {
  // System icons ignore the name and share one switch and one size. `size` is written only on
  // success.
  if (system) {
    if (!system_icons_load_) return false;
    size = {32, 32};
    return true;
  }
  auto it = icons_.find(std::string(name));
  if (it == icons_.end()) return false;
  size = it->second;
  return true;
}

void Headless::SetNow(const DateTime& now) {
  // Now adds tick_ back, so it is taken off here. With tick_ at 500, Now gives exactly the time
  // set, and after Advance(100) 100 ms more. Timers are not disturbed, since tick_ itself stays.
  epoch_ms_ = ToEpochMs(now) - static_cast<std::int64_t>(tick_);
}

DateTime Headless::Now() {
  return FromEpochMs(epoch_ms_ + static_cast<std::int64_t>(tick_));
}

std::unique_ptr<Timer> Headless::CreateTimer(std::function<void()> on_tick) {
  auto state = std::make_shared<TimerState>();
  state->on_tick = std::move(on_tick);
  // The creation number decides which of two timers due at the same tick fires first.
  state->order = timer_order_++;
  timers_.push_back(state);
  return std::make_unique<HeadlessTimer>(*this, std::move(state));
}

// Fires the due timers one by one in time order. Timers of 10 and 25 ms, both started at 0, fire
// under Advance(50) at 10, 20, 25, 30, 40 and then both at 50, the one created first leading.
void Headless::Advance(std::uint64_t ms) {
  const std::uint64_t target = tick_ + ms;
  for (;;) {
    // The search starts afresh for each tick, because a callback may create, destroy, stop or
    // re-time timers.
    std::shared_ptr<TimerState> next;
    for (auto it = timers_.begin(); it != timers_.end();) {
      auto t = it->lock();
      if (!t) {
        it = timers_.erase(it);
        continue;
      }
      ++it;
      // An interval of zero or less never fires; its due time would not move on and the loop would
      // not end.
      if (!t->enabled || t->interval <= 0 || t->due > target) continue;
      if (!next || t->due < next->due || (t->due == next->due && t->order < next->order)) next = t;
    }
    if (!next) break;
    // The clock is set before the callback, which thus sees its own due time in Now, and timers it
    // starts count from there.
    tick_ = next->due;
    // Counted from the due time, so ticks missed within one long Advance are all made up. It comes
    // before the callback so that an interval set there is not overwritten.
    next->due += static_cast<std::uint64_t>(next->interval);
    auto tick = next->on_tick;  // the callback may destroy the timer
    if (tick) tick();
  }
  // Covers the rest of the span after the last tick, or all of it when no timer was due.
  tick_ = target;
}

void Headless::SetScreen(const Rect& screen, std::vector<Rect> work_areas) {
  screen_ = screen;
  work_areas_ = std::move(work_areas);
}

WindowHandle Headless::AddWindow(const WindowPlacement& placement, bool showing) {
  // Handles come from a running counter. Adding a window does not make it the active one.
  WindowHandle h = next_window_++;
  windows_[h] = {placement, showing};
  return h;
}

void Headless::SetShowing(WindowHandle window, bool showing) {
  auto it = windows_.find(window);
  // An unknown handle is ignored here, whereas ShowWindow reports it by returning false.
  if (it != windows_.end()) it->second.showing = showing;
}

bool Headless::Showing(WindowHandle window) const {
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.showing;
}

bool Headless::ShowWindow(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  it->second.showing = true;
  return true;
}

std::optional<WindowInfo> Headless::ActiveWindow() {
  auto it = windows_.find(active_);
  if (it == windows_.end()) return std::nullopt;
  const WindowEntry& w = it->second;
  // The frame is derived on each call: a maximised window fills the work area and a full-screen
  // one the screen, while the stored normal rectangle stays as it was.
  Rect frame = w.placement.normal;
  if (w.placement.state == WindowState::Maximized) frame = WorkArea();
  if (w.placement.state == WindowState::FullScreen) frame = screen_;
  return WindowInfo{it->first, frame, w.showing};
}

std::optional<WindowPlacement> Headless::GetWindowPlacement(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.placement;
}

bool Headless::SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  // The showing flag is kept apart from the placement and does not change here.
  it->second.placement = placement;
  return true;
}

void Headless::SetCursor(Cursor cursor) {
  cursor_ = cursor;
  // Every call is logged, including one that sets the same cursor again.
  cursors_.push_back(cursor);
}

bool Headless::ShellOpen(std::string_view target) {
  // The target is only recorded, also when the preset result reports failure.
  shell_opens_.emplace_back(target);
  return shell_ok_;
}

void Headless::ProcessMessages() {
  ++pumps_;
  if (pump_hook_) pump_hook_();
}

void Headless::ExitProcess(int code) {
  // The handler runs first; if it returns, the process still ends with `code`.
  if (exit_) exit_(code);
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace velor::ui::headless
