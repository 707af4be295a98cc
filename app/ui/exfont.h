// Font texts: a font as one short line of text, so that a font fits in one
// NAVI.INI value and can be put back after a temporary change.
//
// Form, with nothing between the parts: the face name; "@" when the name
// holds a digit; the size in points in decimal; the style letters b, i, u, s
// (bold, italic, underline, strike-out); a colour as ColorToString writes it.
//   "Arial12bclGreen", "Font 3D@10clWindowText"
// The reader ends the name at the first "@" found after the first character,
// else at the first digit, so both "Arial12..." and "Arial@12..." read back.
#pragma once

#include <string>
#include <string_view>

#include "ui/font.h"

namespace velor::navi {

// The letters of `style` in the order b, i, u, s.
std::string StyleLetters(ui::FontStyles style);

// The font text of `font`.
std::string FontToText(const ui::Font& font);

// Changes `font` to what `text` says (its first 255 bytes are read). The
// name, size and colour change only where the text has them; the style is
// always rebuilt from the letters present, so a text without letters clears
// it. A text made of style letters alone sets only the style. A colour part
// that does not convert, or a size beyond 32 bits, raises EConvertError
// after name, size and style have been applied.
void TextToFont(ui::Font& font, std::string_view text);

}  // namespace velor::navi
