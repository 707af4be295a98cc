/*
 * Builds message boxes and prompts as plain dialog descriptions and hands them to the GUI platform
 * to show. The information, error and question boxes end in MsgDlg, which goes through MsgDlgPos
 * to CreateMsgDlg; the formatted and resource variants first make a TString and call the Str form.
 * The prompts layer likewise, from InputInteger down to InputQueryEx. Two settings are shared by
 * later calls: the text width and whether fatal errors raise. Without a platform, messages go to
 * stderr and prompts return false.
 */
#include "foundation/msgdlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/exceptions.h"
#include "foundation/routines.h"
#include "foundation/strtable.h"
#include "ui/platform.h"

namespace velor::foundation {

namespace {

constexpr int kFirstButtonCaption = 5032;
constexpr int kBadNumber = 5043;
// Indexed by button number, so the order must follow the mb constants: entry 2, mbOK, is mrOk.
constexpr int kResults[kButtonCount] = {mrYes,    mrNo,  mrOk,   mrCancel,   mrAbort,  mrRetry,
                                        mrIgnore, mrAll, mrHelp, mrYesToAll, mrNoToAll};

int g_text_width = 0;
bool g_fatal_raise = false;

// The two characters backslash and n become a carriage return.
std::string LineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // There is no escape for the pair: it is replaced wherever it occurs. A backslash at the end
    // or before another character is copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Text(const char* text) {
  // A std::string must not be built from a null pointer, so null becomes empty text.
  return text ? std::string(text) : std::string();
}

int IndexOf(const std::vector<int>& numbers, int number) {
  auto it = std::find(numbers.begin(), numbers.end(), number);
  return it == numbers.end() ? -1 : static_cast<int>(it - numbers.begin());
}

// The platform's integer conversion: optional sign and decimal digits, or
// "$" / "0x" and hexadecimal digits; true and `out` when the whole text is
// such a number within 32 bits.
bool ParseInteger(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or a base prefix without digits, such as "-" or "$", is no number.
  if (i >= s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // Stopping here keeps v within 32 bits before the next multiplication, so 64 bits cannot
    // overflow however long the text is.
    if (v > 0xFFFFFFFFll) return false;
  }
  // "$FFFFFFFF" is 4294967295 and becomes -1. The sign is applied afterwards, so "-$80000000"
  // gives 2147483648 and fails the range test below.
  if (base == 16 && v > 0x7FFFFFFF) v -= 0x100000000ll;  // 32-bit hex, as typed
  out = negative ? -v : v;
  // The out value is stored even when the range test fails, so callers must check the result
  // first.
  return out >= INT32_MIN && out <= INT32_MAX;
}

// A box with one button (number `button`) that Enter and Esc both answer.
void OneButtonBox(const char* caption, std::string_view text, int kind) {
  // MsgDlg shows its text as given, so the line breaks have to be converted before the call.
  MsgDlg(caption, LineBreaks(text).c_str(), kind, {mbOK}, mbOK);
}

}  // namespace

void SetMsgDlgWidth(int width) {
  g_text_width = width > 0 ? width : 0;
}

TMsgDlg CreateMsgDlg(const char* caption, const char* text, int kind,
                     const std::vector<int>& buttons, int focus) {
  TMsgDlg out;
  ui::MessageDialog& d = out.dialog;
  const std::string title = Text(caption);
  d.caption_bar = title != "@notit";
  if (d.caption_bar) d.caption = title;
  d.text = Text(text);
  // The cast relies on MessageIcon numbering its icons as the mk constants 0 to 3 do.
  d.icon = kind >= 0 && kind < mkNone ? static_cast<ui::MessageIcon>(kind) : ui::MessageIcon::None;
  d.text_width = g_text_width;
  d.centre_on_screen = true;

  // The range check protects the kResults lookup. Positions in this list equal positions in
  // d.buttons, which the default, cancel and focus indexes rely on: {0, 12, 0, 1} becomes {0, 1},
  // so mbNo is button 1.
  std::vector<int> numbers;
  for (int n : buttons)
    if (n >= 0 && n < kButtonCount && IndexOf(numbers, n) < 0) numbers.push_back(n);
  for (int n : numbers) d.buttons.push_back({LoadStrStr(kFirstButtonCaption + n), kResults[n]});

  const bool yes = IndexOf(numbers, mbYes) >= 0;
  const bool ok = IndexOf(numbers, mbOK) >= 0, cancel = IndexOf(numbers, mbCancel) >= 0;
  // Enter: 2 wins over 0. Esc: 3 wins over 1; 2 cancels when 3 is absent;
  // of several cancel buttons the first in list order answers.
  d.default_button = ok ? IndexOf(numbers, mbOK) : (yes ? IndexOf(numbers, mbYes) : -1);
  // The first match ends the loop. {mbOK, mbNo} gives button 0, but {mbNo, mbCancel} gives button
  // 1, because a listed mbCancel rules out the other two.
  for (int i = 0; i < static_cast<int>(numbers.size()) && d.cancel_button < 0; ++i) {
    const int n = numbers[i];
    if (n == mbCancel || (n == mbNo && !cancel) || (n == mbOK && !cancel)) d.cancel_button = i;
  }
  d.focus_button = IndexOf(numbers, focus);

  if (ui::HasPlatform()) {
    ui::Canvas& screen = ui::Platform().ScreenCanvas();
    // Measuring needs the default font on the platform's own screen canvas, so the previous font
    // is put back afterwards.
    const ui::Font saved = screen.GetFont();
    screen.SetFont(ui::Font{});
    out.layout = ui::LayoutMessageDialog(screen.Metrics(), d, ui::Platform().ScreenRect().Width());
    screen.SetFont(saved);
  }
  return out;
}

int MsgDlgPos(const char* caption, const char* text, int kind, const std::vector<int>& buttons,
              int focus, int /*help_context*/, int left, int top) {
  TMsgDlg dlg = CreateMsgDlg(caption, text, kind, buttons, focus);
  ui::MessageDialog& d = dlg.dialog;
  if (!ui::HasPlatform()) {
    std::fprintf(stderr, "%s: %s\n", d.caption.c_str(), d.text.c_str());
    // For a yes/no question the cancel button is No, so ConfirmStr answers false when there is no
    // GUI.
    const int i = d.cancel_button >= 0 ? d.cancel_button : d.default_button;
    return i >= 0 ? d.buttons[i].result : mrNone;
  }
  // MsgDlg passes -1 for both, which leaves the position unset and the dialog centred.
  if (left >= 0 && top >= 0) d.position = ui::Point{left, top};
  int result;
  {
    // The inner block ends the cursor's scope before pending events are processed.
    ui::ScopedCursor cursor(ui::Cursor::Default);
    result = ui::Platform().ShowMessage(d);
  }
  ui::Platform().ProcessMessages();
  return result;
}

int MsgDlg(const char* caption, const char* text, int kind, const std::vector<int>& buttons,
           int focus) {
  return MsgDlgPos(caption, text, kind, buttons, focus, 0, -1, -1);
}

void InfoBoxStr(const char* caption, const TString& str) {
  OneButtonBox(caption, str.View(), mkInformation);
}

void InfoBox(const char* caption, const char* text) {
  OneButtonBox(caption, Text(text), mkInformation);
}

void InfoBoxFmt(const char* caption, const char* format, VtArgs args) {
  InfoBoxStr(caption, TString::CreateFmt(format, args));
}

void InfoBoxResFmt(const char* caption, int number, VtArgs args) {
  InfoBoxStr(caption, TString::CreateResFmt(number, args));
}

void ErrorBoxStr(const char* caption, const TString& str) {
  if (ui::HasPlatform()) ui::Platform().Beep();
  // The error variants pass their caption through unchanged, so a null one gets its default here.
  OneButtonBox(caption ? caption : "Error", str.View(), mkError);
}

void ErrorBox(const char* caption, const char* text) {
  ErrorBoxStr(caption, TString(text));
}

void ErrorBoxFmt(const char* caption, const char* format, VtArgs args) {
  ErrorBoxStr(caption, TString::CreateFmt(format, args));
}

void ErrorBoxRes(const char* caption, int number) {
  ErrorBoxStr(caption, TString::CreateRes(number));
}

void ErrorBoxResFmt(const char* caption, int number, VtArgs args) {
  ErrorBoxStr(caption, TString::CreateResFmt(number, args));
}

bool ConfirmStr(bool yes_focused, const char* caption, const TString& str) {
  // Any result other than mrYes counts as No, including Esc, which presses No.
  return MsgDlg(caption, LineBreaks(str.View()).c_str(), mkQuestion, {mbYes, mbNo},
                yes_focused ? mbYes : mbNo) == mrYes;
}

bool ConfirmResFmt(bool yes_focused, const char* caption, int number, VtArgs args) {
  return ConfirmStr(yes_focused, caption, TString::CreateResFmt(number, args));
}

void SetFatalErrorRaise(bool on) {
  g_fatal_raise = on;
}

void FatalErrorStr(int exit_code, const TString& str) {
  // Raising comes before any output or dialog, and unwinds the callers' locals, which std::exit
  // would not do.
  if (g_fatal_raise) throw Exception(str.Str());
  if (!ui::HasPlatform()) {
    std::fprintf(stderr, "Error: %s\n", LineBreaks(str.View()).c_str());
    std::fflush(nullptr);
    std::exit(exit_code);
  }
  ui::PlatformServices& ui = ui::Platform();
  ui.Beep();
  MsgDlg("Error", LineBreaks(str.View()).c_str(), mkError, {mbOK}, mbOK);
  ui.Terminate();
  // Events are processed at least once, and the process ends only after Terminated() reports true.
  do ui.ProcessMessages();
  while (!ui.Terminated());
  ui.ExitProcess(exit_code);
  std::exit(exit_code);  // not reached: ExitProcess ends the process
}

void FatalError(int exit_code, const char* text) {
  FatalErrorStr(exit_code, TString(text));
}

void FatalErrorResFmt(int exit_code, int number, VtArgs args) {
  FatalErrorStr(exit_code, TString::CreateResFmt(number, args));
}

bool InputQueryEx(const char* caption, const char* prompt, const char* initial, std::string& buffer,
                  int max_length, unsigned flags) {
  if (!ui::HasPlatform()) return false;
  if (max_length < 1 || max_length > 255) max_length = 255;
  ui::InputDialog d;
  d.caption = Text(caption);
  d.prompt = Text(prompt);
  d.initial = Text(initial);
  d.max_length = max_length;
  d.ok_caption = LoadStrStr(kFirstButtonCaption + mbOK);
  d.cancel_caption = LoadStrStr(kFirstButtonCaption + mbCancel);
  d.centre_on_screen = true;
  std::optional<std::string> answer = ui::Platform().ShowInput(d);
  ui::Platform().ProcessMessages();
  if (!answer) return false;
  // The answer is cut to the limit here too, whatever length the dialog returned.
  std::string text = answer->substr(0, static_cast<std::size_t>(max_length));
  text.resize(std::strlen(text.c_str()));  // a NUL typed ends the text
  if (flags & kInputCollapseSpaces) {
    CollapseSpaces(text.data());
    // CollapseSpaces edits the characters in place, so the string's size is taken again from the
    // terminating NUL.
    text.resize(std::strlen(text.c_str()));
  }
  // The answer is stored before the empty test: false after an empty answer leaves buffer empty,
  // while false after Cancel leaves it untouched.
  buffer = text;
  return !((flags & kInputEmptyIsFalse) && buffer.empty());
}

bool InputQuery(const char* caption, const char* prompt, const char* initial, std::string& buffer,
                int max_length) {
  return InputQueryEx(caption, prompt, initial, buffer, max_length,
                      kInputCollapseSpaces | kInputEmptyIsFalse);
}

bool InputIntegerEx(const char* caption, const char* prompt, int& value, int start,
                    bool show_start) {
  for (;;) {
    const std::string initial = show_start ? std::to_string(start) : std::string();
    std::string answer;
    if (!InputQuery(caption, prompt, initial.c_str(), answer, 8)) return false;
    std::int64_t n = 0;
    // Hexadecimal obeys the same limits: "$7FFF" is accepted as 32767, while "$FFFF" is 65535 and
    // is refused.
    if (ParseInteger(answer, n) && n >= INT16_MIN && n <= INT16_MAX) {
      value = static_cast<int>(n);
      return true;
    }
    // No platform check is needed: InputQuery returns true only when there is one.
    ui::Platform().Beep();
    ErrorBoxResFmt(nullptr, kBadNumber, {answer});
    // If the user cancels after a refused answer, the caller is left with 0; cancelling at the
    // first prompt leaves value unchanged.
    value = 0;
  }
}

bool InputInteger(const char* caption, const char* prompt, int& value) {
  return InputIntegerEx(caption, prompt, value, 0, false);
}

}  // namespace velor::foundation
