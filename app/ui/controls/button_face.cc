/*
 * Draws push-button faces and a small arrow with one-pixel pen lines and filled rectangles.
 * DrawButtonFace works from the outside in, drawing a frame where wanted, then the bevel, and
 * shrinking the rectangle after each, so the result is what remains for content. Lines stop short
 * of their end point, which the coordinates here count on.
 */
#include "ui/controls/button_face.h"

namespace velor::navi {

namespace {

// The bevel on the outermost pixels of `r`: `light` left and top, `dark`
// right and bottom (none when dark is clNone).
void Bevel(ui::Canvas& canvas, const ui::Rect& r, ui::Color light, ui::Color dark) {
  // The light line ends at the excluded x = right, so it fills the top right pixel; the dark one
  // starts a row lower and stops before the left column, leaving both corners light.
  canvas.SetPen(light, 1);
  canvas.MoveTo({r.left, r.bottom - 1});
  canvas.LineTo({r.left, r.top});
  canvas.LineTo({r.right, r.top});
  if (dark == ui::clNone) return;
  canvas.SetPen(dark, 1);
  canvas.MoveTo({r.right - 1, r.top + 1});
  canvas.LineTo({r.right - 1, r.bottom - 1});
  canvas.LineTo({r.left, r.bottom - 1});
}

ui::Rect Shrunk(const ui::Rect& r, int by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

void DrawFrame(ui::Canvas& canvas, const ui::Rect& r, ui::Color color) {
  canvas.SetPen(color, 1);
  canvas.MoveTo({r.left, r.top});
  canvas.LineTo({r.right - 1, r.top});
  canvas.LineTo({r.right - 1, r.bottom - 1});
  canvas.LineTo({r.left, r.bottom - 1});
  canvas.LineTo({r.left, r.top});
}

ui::Rect DrawButtonFace(ui::Canvas& canvas, const ui::Rect& r, TButtonFaceStyle style, bool down,
                        bool focused) {
  ui::Rect face = r;
  canvas.SetBrushColor(ui::clBtnFace);
  if (style == TButtonFaceStyle::bsWin31) {
    DrawFrame(canvas, face, ui::clWindowFrame);
    face = Shrunk(face, 1);
    canvas.FillRect(face);
    if (down)
      Bevel(canvas, face, ui::clBtnShadow, ui::clNone);
    else
      Bevel(canvas, face, ui::clBtnHighlight, ui::clBtnShadow);
    // Two pixels are gone on each side here, whatever `focused` says; the newer look loses two
    // only when focused, else one.
    return Shrunk(face, 1);
  }
  canvas.FillRect(face);
  if (focused) {
    DrawFrame(canvas, face, ui::clWindowFrame);
    face = Shrunk(face, 1);
  }
  if (down)
    Bevel(canvas, face, ui::clBtnShadow, ui::clBtnHighlight);
  else
    Bevel(canvas, face, ui::clBtnHighlight, ui::clBtnShadow);
  return Shrunk(face, 1);
}

void DrawDownArrow(ui::Canvas& canvas, const ui::Rect& r, ui::Color color) {
  const int left = r.left + (r.Width() - 7) / 2;
  const int top = r.top + (r.Height() - 4) / 2;
  canvas.SetPen(color, 1);
  // The rows are 7, 5, 3 and 1 pixels long, as each starts one further right and ends one earlier.
  for (int row = 0; row < 4; ++row) {
    canvas.MoveTo({left + row, top + row});
    canvas.LineTo({left + 7 - row, top + row});
  }
}

}  // namespace velor::navi
