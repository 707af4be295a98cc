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
void TLabelEffect::SetColor(ui::Color color) {
  color_ = color;
  Changed();
}
void TLabelEffect::SetTransparent(bool on) {
  transparent_ = on;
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
void TLabelEffect::SetDirection(TEffectDirection direction) {
  direction_ = direction;
  Changed();
}
void TLabelEffect::SetAutoSize(bool on) {
  auto_size_ = on;
  Changed();
}
void TLabelEffect::SetBounds(const ui::Rect& bounds) {
  if (bounds_ == bounds) return;
  bounds_ = bounds;
  Changed();
}

ui::Size TLabelEffect::MeasureCaption(ui::Canvas& canvas) const {
  canvas.SetFont(font_);
  ui::Size s = canvas.TextExtent(caption_);
  s.width += ShadowDepth();
  s.height += ShadowDepth();
  return s;
}

void TLabelEffect::Measure(ui::Canvas& canvas) {
  if (!auto_size_) return;
  const ui::Size s = MeasureCaption(canvas);
  SetBounds({bounds_.left, bounds_.top, bounds_.left + s.width, bounds_.top + s.height});
}

void TLabelEffect::Paint(ui::Canvas& canvas) const {
  if (!transparent_) {
    canvas.SetBrushColor(color_);
    canvas.FillRect({0, 0, bounds_.Width(), bounds_.Height()});
  }
  canvas.SetFont(font_);
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  canvas.SetTextBackground(color_, true);
  const int depth = ShadowDepth();
  const bool right = direction_ == TEffectDirection::edDownRight || direction_ == TEffectDirection::edUpRight;
  const bool down = direction_ == TEffectDirection::edDownRight || direction_ == TEffectDirection::edDownLeft;
  // The caption sits at the corner the shadow falls away from.
  const int x0 = right ? 0 : depth;
  const int y0 = down ? 0 : depth;
  const int dx = right ? 1 : -1;
  const int dy = down ? 1 : -1;
  canvas.SetTextColor(shadow_color_);
  if (style_ == TEffectStyle::esShadow && depth > 0) {
    canvas.TextOut(x0 + dx * depth, y0 + dy * depth, caption_);
  } else if (style_ == TEffectStyle::esExtruded) {
    for (int d = depth; d >= 1; --d) canvas.TextOut(x0 + dx * d, y0 + dy * d, caption_);
  }
  canvas.SetTextColor(font_.color);
  canvas.TextOut(x0, y0, caption_);
}

}  // namespace velor::navi
