/*
 * Turns a font into a short settings text and back: name, size, style letters, colour, so Arial,
 * 12, bold, green becomes "Arial12bclGreen". An '@' follows a name that holds a digit, since the
 * reader otherwise ends the name at the first digit. Both directions rely on the letters b, i, u
 * and s, so StyleLetters and StyleOf must change together. The reader works on the caller's font
 * and leaves alone what the text lacks, except the style, which is always set anew. Bad sizes and
 * colours end in EConvertError.
 */
#include "ui/exfont.h"

#include <cstdint>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "ui/color.h"
#include "ui/errors.h"

namespace velor::navi {

namespace {

constexpr std::size_t kFontTextLimit = 255;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The style bit of a style letter, 0 for any other byte.
ui::FontStyles StyleOf(char c) {
  switch (c) {
    case 'b':
      return ui::kBold;
    case 'i':
      return ui::kItalic;
    case 'u':
      return ui::kUnderline;
    case 's':
      return ui::kStrikeOut;
  }
  return 0;
}

[[noreturn]] void RefuseNumber(std::string_view digits) {
  static constexpr auto kTail = codepage::Ansi("' no es un valor entero válido");
  std::string message = "'";
  message += digits;
  message += kTail.view();
  throw foundation::EConvertError(message);
}

}  // namespace

std::string StyleLetters(ui::FontStyles style) {
  std::string letters;
  if (style & ui::kBold) letters += 'b';
  if (style & ui::kItalic) letters += 'i';
  if (style & ui::kUnderline) letters += 'u';
  if (style & ui::kStrikeOut) letters += 's';
  return letters;
}

std::string FontToText(const ui::Font& font) {
  std::string text = font.name;
  for (char c : font.name) {
    if (IsDigit(c)) {
      text += '@';
      break;
    }
  }
  text += std::to_string(font.size);
  text += StyleLetters(font.style);
  text += ui::ColorToString(font.color);
  return text;
}

void TextToFont(ui::Font& font, std::string_view text) {
  text = text.substr(0, kFontTextLimit);

  // An empty text also passes this test, and so clears the style and leaves the rest of the font
  // alone.
  bool letters_only = true;
  for (char c : text) letters_only = letters_only && StyleOf(c) != 0;
  if (letters_only) {
    // "i" alone is an italic font, not a font named "i".
    ui::FontStyles style = 0;
    for (char c : text) style |= StyleOf(c);
    font.style = style;
    return;
  }

  std::size_t pos = 0;
  const std::size_t at = text.find('@');
  if (at != std::string_view::npos && at > 0) {
    font.name = std::string(text.substr(0, at));
    pos = at + 1;
  } else {
    while (pos < text.size() && !IsDigit(text[pos]) && text[pos] != '@') ++pos;
    if (pos > 0) font.name = std::string(text.substr(0, pos));
    if (pos < text.size() && text[pos] == '@') ++pos;
  }

  const std::size_t digits = pos;
  std::int64_t size = 0;
  bool too_big = false;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (!too_big) {
      size = size * 10 + (text[pos] - '0');
      // Once the limit is passed the sum stops growing, so it cannot overflow 64 bits, while pos
      // still moves past the remaining digits.
      too_big = size > INT32_MAX;
    }
    ++pos;
  }
  const std::size_t digits_end = pos;
  if (pos > digits && !too_big) font.size = static_cast<int>(size);

  ui::FontStyles style = 0;
  while (pos < text.size() && StyleOf(text[pos]) != 0) style |= StyleOf(text[pos++]);
  font.style = style;

  // Refused only now, with name and style already written, so a caller that catches the error
  // holds a partly changed font with its old size and colour.
  if (too_big) RefuseNumber(text.substr(digits, digits_end - digits));
  if (pos < text.size()) {
    try {
      font.color = ui::StringToColor(text.substr(pos));
    } catch (const ui::ConvertError& e) {
      throw foundation::EConvertError(e.what());
    }
  }
}

}  // namespace velor::navi
