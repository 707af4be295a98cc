/*
 * Gathers free functions for message boxes, window placement, the application title, number
 * fields, accent folding and desktop launches. Nearly all contact with the desktop goes through
 * ui::Platform(), and a window is moved by reading its placement, changing the normal rectangle
 * and writing it back. The number field is built in stages: the text is normalised, parsed,
 * rounded as decimal text and then stripped of its point. The title and the folding table are
 * static objects created at first use; only the title changes afterwards.
 */
#include "ui/xwutil.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "foundation/msgdlg.h"
#include "foundation/xinifile.h"
#include "ui/dialogs.h"
#include "ui/xdlghook.h"

#ifndef VELOR_MAKER_WEB_SITE
// Used only when the build does not define the macro itself.
#define VELOR_MAKER_WEB_SITE "https://www.velor.example/"
#endif

namespace velor::navi {

using codepage::Ansi;

namespace {

// ApplicationTitle hands out a reference to this same string, so a later SetApplicationTitle
// changes what an earlier caller's reference shows.
std::string& TitleStorage() {
  static std::string title = "navi32";
  return title;
}

// The placement is taken by value: the caller's copy stays as it was, and the window state is
// written back just as it was read.
void MoveNormalRect(ui::WindowHandle form, ui::WindowPlacement placement, ui::Point to) {
  placement.normal = placement.normal.MovedTo(to);
  ui::Platform().SetWindowPlacement(form, placement);
}

// A number as the regional settings write it: blanks around it, an optional
// sign, digits with at most one decimal separator (at least one digit), an
// optional exponent. nullopt for anything else or a value out of range.
std::optional<double> ParseNumber(std::string_view s, char separator) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // std::from_chars reads '.' whatever the locale and accepts no leading '+', so the text is
  // rebuilt in that form while it is being checked.
  std::string plain;  // the same number with '.' as separator, no '+'
  std::size_t i = 0;
  auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain += '-';
    ++i;
  }
  int digits = 0;
  for (; digit(i); ++i, ++digits) plain += s[i];
  if (i < s.size() && s[i] == separator) {
    plain += '.';
    for (++i; digit(i); ++i, ++digits) plain += s[i];
  }
  // Digits on either side of the separator are enough: with '.', both ".5" and "5." pass, while
  // "." or "-" alone does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    if (!digit(i)) return std::nullopt;
    for (; digit(i); ++i) plain += s[i];
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A well-formed number can still fail here: "1e999" does not fit a double and gives nullopt,
  // which FormatFixedNumber turns into 0.
  if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

// `value` with `decimals` decimals and '.' as the separator, rounded half
// away from zero on the shortest decimal text that reads back as `value`
// (so "2.675" gives 2.68, as the number was typed, not as it is stored).
std::string FixedDecimals(double value, int decimals) {
  char buf[400];  // the longest double in fixed notation has 309 digits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const std::size_t dot = s.find('.');
  std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  std::string number = s.substr(0, dot);
  // Needs decimals of 0 or more, since a negative value would become a huge size;
  // FormatFixedNumber clamps it beforehand.
  const auto keep = static_cast<std::size_t>(decimals);
  const bool up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  number += fraction;
  // The carry runs over the digits without their point. For 9.995 with 2 decimals the digits are
  // "999": each 9 becomes 0, a leading 1 is added, and "1000" ends as "10.00".
  if (up) {
    std::size_t i = number.size();
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    if (i == 0)
      number.insert(0, 1, '1');
    else
      ++number[i - 1];
  }
  if (keep > 0) number.insert(number.size() - keep, 1, '.');
  // The sign returns only if a nonzero digit is left, so -0.004 with 2 decimals gives "0.00" and
  // not "-0.00".
  if (negative && number.find_first_not_of("0.") != std::string::npos) number.insert(0, 1, '-');
  return number;
}

// 256-byte folding table for FoldAccents.
std::array<unsigned char, 256> MakeAccentFold() {
  // Starts as the identity, so bytes without a rule, NUL among them, map to themselves; the later
  // steps overwrite single entries. Bytes are used as unsigned char throughout, because a negative
  // char would index outside the table.
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b - 'A' + 'a');
  struct Group {
    std::string_view from;
    char to;
  };
  static constexpr auto kA = Ansi("áàäÁ");
  static constexpr auto kE = Ansi("éèëÉ");
  static constexpr auto kI = Ansi("íìïÍ");
  static constexpr auto kO = Ansi("óòöÓ");
  static constexpr auto kU = Ansi("úùüÚ");
  static constexpr auto kEnye = Ansi("Ññ");
  const Group groups[] = {{kA, 'a'}, {kE, 'e'}, {kI, 'i'}, {kO, 'o'}, {kU, 'u'}};
  for (const Group& g : groups)
    for (unsigned char c : g.from) t[c] = static_cast<unsigned char>(g.to);
  t[static_cast<unsigned char>(kEnye.view()[0])] = static_cast<unsigned char>(kEnye.view()[1]);
  return t;
}

const std::array<unsigned char, 256>& AccentFold() {
  static const std::array<unsigned char, 256> table = MakeAccentFold();
  return table;
}

// Only `s` is lowered, so `prefix` must be given in lower case or its capitals never match.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (a != prefix[i]) return false;
  }
  return true;
}

}  // namespace

int CenteredMessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  // The hook centres the box on the active window inside the work area; a
  // refused hook leaves it where the GUI layer puts it.
  ScopedCenterHook centring;
  return ui::Platform().ShowMessage(ui::MessageBoxDialog(text, caption, flags));
}

void GetWorkArea(ui::Rect& rect) {
  rect = ui::Platform().WorkArea();
}

void CenterOnScreen(ui::WindowHandle form) {
  auto placement = ui::Platform().GetWindowPlacement(form);
  if (!placement || placement->state != ui::WindowState::Normal) return;
  const ui::Rect screen = ui::Platform().ScreenRect();
  const ui::Rect& r = placement->normal;
  MoveNormalRect(form, *placement, ui::CentredOver({r.Width(), r.Height()}, screen));
}

void CenterOnActiveForm(ui::WindowHandle form) {
  const auto active = ui::Platform().ActiveWindow();
  CenterOnForm(form, active ? std::optional(*active) : std::nullopt);
}

// The window state is not checked on this path, unlike in CenterOnScreen: a minimised or maximised
// form keeps its state, and only its normal rectangle moves.
void CenterOnForm(ui::WindowHandle form, const std::optional<ui::WindowInfo>& active) {
  auto placement = ui::Platform().GetWindowPlacement(form);
  if (!placement) return;
  if (active && active->handle != form && active->showing) {
    const ui::Rect& r = placement->normal;
    const ui::Rect centred = r.MovedTo(ui::CentredOver({r.Width(), r.Height()}, active->frame));
    const ui::Rect screen = ui::Platform().ScreenRect();
    if (centred.left >= screen.left && centred.top >= screen.top && centred.right <= screen.right &&
        centred.bottom <= screen.bottom) {
      MoveNormalRect(form, *placement, {centred.left, centred.top});
      return;
    }
  }
  CenterOnScreen(form);
}

void ShowRestored(ui::WindowHandle form) {
  auto placement = ui::Platform().GetWindowPlacement(form);
  if (!placement) return;
  if (placement->state == ui::WindowState::Minimized) {
    placement->state = ui::WindowState::Normal;
    ui::Platform().SetWindowPlacement(form, *placement);
  }
  ui::Platform().ShowWindow(form);
}

const std::string& ApplicationTitle() {
  return TitleStorage();
}

void SetApplicationTitle(std::string title) {
  TitleStorage() = std::move(title);
}

std::string AppCaption(std::string_view s) {
  std::string caption = ApplicationTitle();
  caption += " - ";
  caption += s;
  return caption;
}

bool FormatFixedNumber(std::string_view text, int int_digits, int decimals, std::string& result) {
  int_digits = std::max(0, int_digits);
  decimals = std::max(0, decimals);
  const char separator = foundation::DecimalSeparator();
  std::string t = text.empty() ? std::string("0") : std::string(text);
  // Looked for before the replacement below, which can overwrite the sign: with '.' as the
  // separator "-5" becomes ".5", and only this flag still tells that a sign was there.
  const bool signed_text = t.find_first_of("+-") != std::string::npos;
  const std::size_t first = t.find_first_not_of("0123456789");
  if (first != std::string::npos) t[first] = separator;
  const double value = ParseNumber(t, separator).value_or(0.0);

  // Counts one column for the point, which is dropped again below. For "12.5" with 5 and 2 the
  // width is 8: "12.50" gets three blanks in front, and without the point these 8 characters
  // become the 7 digits "0001250".
  const int width = int_digits + decimals + (decimals > 0 ? 1 : 0);
  std::string digits = FixedDecimals(value, decimals);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');

  // `text` was copied into `t` above and is not read any more, so it may view `result` itself.
  result.clear();
  for (char c : digits) {
    if (c == '.') continue;
    result += c == ' ' ? '0' : c;
  }
  while (static_cast<int>(result.size()) < width - 1) result += '0';
  // Catches a value too wide for the field: "123456.7" with 5 and 2 gives the 8 digits "12345670"
  // instead of 7, left whole in `result`.
  return !signed_text && static_cast<int>(result.size()) == int_digits + decimals;
}

char* FoldAccents(char* dest, const char* source) {
  const auto& fold = AccentFold();
  std::size_t n = std::strlen(source);
  // Runs up to and including index n, so the terminating NUL is copied too. Each byte is read
  // before its own place is written, which lets `dest` be `source`.
  for (std::size_t i = 0; i <= n; ++i)
    dest[i] = static_cast<char>(fold[static_cast<unsigned char>(source[i])]);
  return dest;
}

std::string FoldAccents(std::string_view source) {
  const auto& fold = AccentFold();
  std::string out(source);
  for (char& c : out) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return out;
}

void SelectUserFromCommandLine(foundation::TProgramArgs& args) {
  std::int32_t index = -1;
  // Tested first, so when both switches are given only "-askuser" is acted on and removed.
  if (args.FindOption("-askuser", index)) {
    std::string name;
    if (foundation::InputQuery("Usuario", "Introduzca el nombre de usuario: ", "", name, 255))
      foundation::SetCurrentUser(name);
  } else if (const char* rest = args.FindOption("-u", index)) {
    foundation::SetCurrentUser(rest);
  }
  // Deleted last, after `rest` has been used, so the order holds even if `rest` points into the
  // arguments.
  if (index >= 0) args.Delete(index);
}

void OpenSettingsInEditor() {
  const std::string path = foundation::GetIniFileName();
  if (ui::Platform().HasShellAssociation(path)) ui::Platform().ShellOpen(path);
}

std::string_view MakerWebSite() {
  return VELOR_MAKER_WEB_SITE;
}

void OpenWebSite(std::string_view address) {
  const bool web =
      StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
  // The scheme test comes first: an address such as a file path goes straight to the warning and
  // is never handed to the shell.
  if (web && ui::Platform().ShellOpen(address)) return;
  std::string text = "Imposible abrir sitio web:\r";
  text += address;
  CenteredMessageBox(text, Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
}

void OpenMakerWebSite() {
  OpenWebSite(MakerWebSite());
}

void GetMessagePoint(ui::Point& point) {
  point = ui::Platform().MessagePos();
}

}  // namespace velor::navi
