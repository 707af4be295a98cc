/*
 * Holds the look of a shadowed caption, measures it and draws it. The setters store a value and
 * report through Changed to the host's callback, while measuring and painting both take the reach
 * of the shadow from ShadowDepth, so the measured size matches the drawn offsets.
 */
#include "ui/controls/label_effect.h"

namespace velor::navi {

void TLabelEffect::Changed() {
  if (OnChanged) OnChanged();
}

void TLabelEffect::SetCaption(std::string_view caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}
void TLabelEffect::SetFont(const ui::Font& font) {
  font_ = font;
  Changed();
}
void TLabelEffect::SetShadowColor(ui::Color color) {
  shadow_color_ = color;
  Changed();
}
void TLabelEffect::SetDepth(int depth) {
  depth_ = depth < 0 ? 0 : depth;
  Changed();
}
void TLabelEffect::SetStyle(TEffectStyle style) {
  style_ = style;
  Changed();
}
void TLabelEffect::SetBounds(const ui::Rect& bounds) {
  // The early return lets a host call Measure from its change callback: the second pass finds
  // equal bounds and stops there.
  if (bounds_ == bounds) return;
  bounds_ = bounds;
  Changed();
}

ui::Size TLabelEffect::MeasureCaption(ui::Canvas& canvas) const {
  canvas.SetFont(font_);
  ui::Size s = canvas.TextExtent(caption_);
  // An extent of 50 by 20 with depth 4 gives 54 by 24.
  s.width += ShadowDepth();
  s.height += ShadowDepth();
  return s;
}

void TLabelEffect::Measure(ui::Canvas& canvas) {
  const ui::Size s = MeasureCaption(canvas);
  SetBounds({bounds_.left, bounds_.top, bounds_.left + s.width, bounds_.top + s.height});
}

void TLabelEffect::Paint(ui::Canvas& canvas) const {
  canvas.SetFont(font_);
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  canvas.SetTextBackground(ui::clBtnFace, true);
  const int depth = ShadowDepth();
  canvas.SetTextColor(shadow_color_);
  if (style_ == TEffectStyle::esShadow && depth > 0) {
    canvas.TextOut(depth, depth, caption_);
  } else if (style_ == TEffectStyle::esExtruded) {
    // Depth 4 draws at offsets 4, 3, 2 and 1; depth 0 draws no copy.
    for (int d = depth; d >= 1; --d) canvas.TextOut(d, d, caption_);
  }
  canvas.SetTextColor(font_.color);
  canvas.TextOut(0, 0, caption_);
}

}  // namespace velor::navi
