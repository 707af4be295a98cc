// The one routine that draws a push-button face for the program's own
// controls (header sections, picture buttons, the edit box's button): frame,
// face and a one-pixel bevel, up or down, in two looks; and the down arrow
// that the combo-style button shows.
#pragma once

#include "ui/canvas.h"

namespace velor::navi {

enum class TButtonFaceStyle {
  // Windows 3.1 look: a clWindowFrame frame around the face, the bevel
  // inside it.
  bsWin31,
  // The newer look: no frame, only the bevel; a focused face gets the
  // clWindowFrame frame.
  bsNew,
};

// Draws the face over `r` and returns the rectangle inside frame and bevel.
// Win31: frame lines on the outermost pixels, the rest filled with
// clBtnFace, then the bevel on the first pixels inside the frame: up is
// clBtnHighlight left and top, clBtnShadow right and bottom; down is
// clBtnShadow left and top only. New: the whole of `r` filled with clBtnFace,
// the frame only when `focused`, the bevel as above but down draws
// clBtnHighlight right and bottom too. The canvas is left with a clBtnFace
// brush.
ui::Rect DrawButtonFace(ui::Canvas& canvas, const ui::Rect& r, TButtonFaceStyle style, bool down,
                        bool focused = false);

// The outline of `r` (its outermost pixels) in `color`.
void DrawFrame(ui::Canvas& canvas, const ui::Rect& r, ui::Color color);

// A down-pointing arrow 7 pixels wide and 4 high, centred in `r`, as rows
// of lines in `color`.
void DrawDownArrow(ui::Canvas& canvas, const ui::Rect& r, ui::Color color);

}  // namespace velor::navi
