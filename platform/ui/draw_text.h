// DrawText as the system's windows use it, over the canvas metrics: a pure
// layout (LayoutText) and the drawing call on a canvas (DrawText).
//
// Behaviour kept from the Windows call, for the flags below:
//  - line height is tmHeight, plus tmExternalLeading with DT_EXTERNALLEADING;
//  - without DT_SINGLELINE a line ends at CR, at LF and at CR LF (one break);
//    a break at the very end of the text opens no further line;
//  - DT_WORDBREAK breaks before a word that would pass the right edge; the
//    blanks at the break are neither drawn nor carried to the next line; a
//    word wider than the whole line is broken after the last byte that fits
//    (every line takes at least one byte);
//  - DT_EXPANDTABS moves a tab to the next multiple of 8 x tmAveCharWidth from
//    the rectangle's left; without it a tab is an ordinary byte;
//  - unless DT_NOPREFIX, "&x" draws x underlined, "&&" draws "&", and a lone
//    "&" at the end is dropped; only the first mnemonic is underlined;
//  - DT_END_ELLIPSIS cuts a line that is wider than the rectangle and ends it
//    with "..." so that it fits;
//  - DT_CENTER / DT_RIGHT align each line; DT_VCENTER / DT_BOTTOM place a
//    DT_SINGLELINE text and are ignored otherwise;
//  - DT_CALCRECT draws nothing: right becomes left + widest line and bottom
//    top + height;
//  - drawing is clipped to the rectangle unless DT_NOCLIP;
//  - the result is the text height, or with DT_VCENTER / DT_BOTTOM (single
//    line) the offset from the rectangle's top to the bottom of the text;
//    an empty text has no line and gives 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::ui {

enum DrawTextFlags : unsigned {
  DT_LEFT = 0x0,
  DT_TOP = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_EDITCONTROL = 0x2000,
  DT_END_ELLIPSIS = 0x8000,
};

// One drawn piece of a line: tabs split a line into pieces.
struct LaidOutRun {
  Point at;               // top-left, in the same coordinates as the rectangle
  std::string text;       // bytes to draw, prefixes resolved
  int underline_at = -1;  // byte of `text` drawn underlined, -1 none
  int width = 0;
  friend bool operator==(const LaidOutRun&, const LaidOutRun&) = default;
};

struct TextLayout {
  std::vector<LaidOutRun> runs;
  int lines = 0;
  int widest = 0;  // widest line in pixels
  int height = 0;  // lines x line height
  int result = 0;  // what DrawText returns
  Rect calc_rect;  // the rectangle DT_CALCRECT gives back
};

// Lays `text` out in `rect` for `format`; draws nothing.
TextLayout LayoutText(const FontMetrics& m, std::string_view text, const Rect& rect,
                      unsigned format);

// DrawTextA on `canvas`: lays out with the canvas metrics, then either sets
// `rect` (DT_CALCRECT) or draws the runs (clipped unless DT_NOCLIP; the
// canvas's clip is restored afterwards). Returns the layout's result.
int DrawText(Canvas& canvas, std::string_view text, Rect& rect, unsigned format);

}  // namespace velor::ui
