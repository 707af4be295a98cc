// Fully justified, word-wrapped text: every line of a paragraph but its last
// is stretched to both margins. Tariff descriptions and codes are drawn this
// way in the page views, on screen and on paper.
#pragma once

#include "ui/canvas.h"
#include "ui/geometry.h"

namespace velor::navi {

// Draws `text` (`count` bytes, or up to its NUL for -1) in `rect` with the
// canvas's font and text alignment; returns the height used. Nil text: 0.
//
// Unless `format` holds both DT_EDITCONTROL and DT_WORDBREAK this is plain
// DrawText. Otherwise lines are filled byte by byte, each byte measured on
// its own, up to the width of `rect`; a line ends at CR, at LF (so CR LF ends
// one line and adds an empty one) and at the end of the text, and such a
// line is drawn left-aligned; a line that overflows breaks at the blank
// before the word that does not fit (inside the word when it has no blank),
// loses its trailing blanks and is stretched over its blanks. A byte wider
// than the whole width takes a line that is counted but not drawn. Lines are
// tmHeight high, plus tmExternalLeading with DT_EXTERNALLEADING. Drawing
// stops before a line that would end past rect.bottom + 1.
// DT_CALCRECT draws nothing and measures the whole text: rect.bottom becomes
// rect.top + height and, when the widest line is wider, rect.right becomes
// rect.left + widest.
int DrawJustifiedText(ui::Canvas& dc, const char* text, int count, ui::Rect& rect, unsigned format);

}  // namespace velor::navi
