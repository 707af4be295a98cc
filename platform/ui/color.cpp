/*
 * Turns colour values into text and back, and resolves system colours to RGB through a fixed
 * palette. Both directions of the name conversion search the same table, so a name written by
 * ColorToString is read back as the same value. StringToColor tries the names first and parses a
 * number only when none matches; its failures all leave through Refuse, which throws.
 */
#include "ui/color.h"

#include <cstdio>
#include <limits>

#include "codepage/codepage.h"
#include "ui/ascii_text.h"
#include "ui/errors.h"

namespace velor::ui {

namespace {

struct NamedColor {
  Color value;
  const char* name;
};

constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Default desktop colours, by system-colour index.
constexpr Color kPalette[kSystemColorCount] = {
    Rgb(200, 200, 200),  // scroll bar
    Rgb(0, 0, 0),        // desktop
    Rgb(153, 180, 209),  // active caption
    Rgb(191, 205, 219),  // inactive caption
    Rgb(240, 240, 240),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(100, 100, 100),  // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(0, 0, 0),        // caption text
    Rgb(180, 180, 180),  // active border
    Rgb(244, 247, 252),  // inactive border
    Rgb(171, 171, 171),  // application work space
    Rgb(0, 120, 215),    // highlight
    Rgb(255, 255, 255),  // highlight text
    Rgb(240, 240, 240),  // button face
    Rgb(160, 160, 160),  // button shadow
    Rgb(109, 109, 109),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(0, 0, 0),        // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(105, 105, 105),  // 3-D dark shadow
    Rgb(227, 227, 227),  // 3-D light
    Rgb(0, 0, 0),        // tool-tip text
    Rgb(255, 255, 225),  // tool-tip background
};

int DigitValue(char c, int base) {
  // A character that is no digit becomes 99, above either base, so the one range test below
  // rejects it together with digits too large for the base: "a" is 10 in base 16 but -1 in base
  // 10.
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

// Quotes the caller's whole text in the message, not just the character that failed.
[[noreturn]] void Refuse(std::string_view text) {
  static constexpr auto kTail = codepage::Ansi("' no es un valor entero válido");
  std::string message = "'";
  message += text;
  message += kTail.view();
  throw ConvertError(message);
}

}  // namespace

std::string ColorToString(Color c) {
  for (const auto& n : kNames)
    if (n.value == c) return n.name;
  char buf[16];
  // Printed as unsigned, so a value with the top bit set still gives eight digits. Red is the
  // lowest byte: Rgb(1, 2, 3) gives "$00030201".
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(c)));
  return buf;
}

bool ColorFromName(std::string_view name, Color& out) {
  for (const auto& n : kNames) {
    if (SameAsciiText(name, n.name)) {
      out = n.value;
      return true;
    }
  }
  return false;
}

Color StringToColor(std::string_view text) {
  Color named;
  if (ColorFromName(text, named)) return named;

  // The order is blanks, sign, base prefix, digits, so "-$10" is accepted and "$-10" is not.
  // Trailing blanks are refused as bad digits.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix without digits, such as "-" or "0x", ends up here.
  if (i == text.size()) Refuse(text);
  // Hexadecimal gives the 32 bits as written; decimal must fit a signed value.
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  // Being 64 bits wide, it cannot overflow: it is at most 0xFFFFFFFF before each step, and a step
  // multiplies it by 16 at most before the limit is tested again.
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) Refuse(text);
    value = value * base + static_cast<unsigned>(d);
    if (value > limit) Refuse(text);
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Negated as unsigned, where wrapping is defined, so the lowest value, -2147483648, works too;
  // "-1" gives the bits 0xFFFFFFFF.
  if (negative) bits = 0u - bits;
  return static_cast<Color>(bits);
}

Color SystemPaletteColor(int index) {
  // An index outside the table gives black instead of reading past its end.
  return index >= 0 && index < kSystemColorCount ? kPalette[index] : clBlack;
}

Color ColorToRgb(Color c) {
  // The top byte alone marks a system colour and the low byte alone picks the entry: 0x80000005
  // reads entry 5, the white window colour. clNone and clDefault have other top bytes and pass
  // through.
  if (IsSystemColor(c))
    return SystemPaletteColor(static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF));
  return c;
}

}  // namespace velor::ui
