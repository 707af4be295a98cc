/*
 * Keeps a range, a position and a look, and turns them into rectangles and text on a canvas. The
 * range setters first bring their value into order and then go through Change, which compares
 * percentages; the look setters call Invalidate themselves. Painting is separate: the owner hears
 * OnInvalidate and calls Paint later, which works out the bar, the filled part and the percentage
 * afresh from the fields.
 */
#include "foundation/gauge.h"

#include <cstdint>
#include <cstdio>

namespace velor::foundation {

namespace {

// n x num / den rounded half away from zero, for n, num >= 0 and den > 0.
int RoundedShare(std::int64_t n, std::int64_t num, std::int64_t den) {
  // Adding half of the divisor before the integer division does the rounding: 1 x 100 / 8 is (200
  // + 8) / 16 = 13, for 12.5.
  return static_cast<int>((2 * n * num + den) / (2 * den));
}

// The colour is resolved to RGB first, so that the flip works on real colour bits; white,
// 0xFFFFFF, becomes 0, black.
ui::Color Inverted(ui::Color c) {
  return static_cast<ui::Color>(static_cast<std::uint32_t>(ui::ColorToRgb(c)) ^ 0x00FFFFFFu);
}

}  // namespace

TGauge::TGauge() = default;

void TGauge::Invalidate() {
  ++invalidations_;
  if (OnInvalidate) OnInvalidate();
}

void TGauge::SetKind(TGaugeKind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  Invalidate();
}

void TGauge::SetShowText(bool on) {
  if (show_text_ == on) return;
  show_text_ = on;
  Invalidate();
}

void TGauge::SetBorderStyle(TBorderStyle style) {
  if (border_ == style) return;
  border_ = style;
  Invalidate();
}

void TGauge::SetForeColor(ui::Color color) {
  if (fore_ == color) return;
  fore_ = color;
  Invalidate();
}

void TGauge::SetBackColor(ui::Color color) {
  if (back_ == color) return;
  back_ = color;
  Invalidate();
}

// The old percentage must be taken before the fields change. Going from 0 to 1 in a range of
// 0..1000 still shows 0 percent, so nothing is repainted.
void TGauge::Change(int min, int max, int position) {
  const int before = PercentDone();
  min_ = min;
  max_ = max;
  position_ = position;
  if (PercentDone() != before) Invalidate();
}

void TGauge::SetMin(int value) {
  const int min = value > max_ ? max_ : value;
  Change(min, max_, position_ < min ? min : position_);
}

void TGauge::SetMax(int value) {
  const int max = value < min_ ? min_ : value;
  Change(min_, max, position_ > max ? max : position_);
}

void TGauge::SetPosition(int value) {
  Change(min_, max_, value < min_ ? min_ : (value > max_ ? max_ : value));
}

int TGauge::PercentDone() const {
  // Widened before subtracting, since the distance between two ints may not fit in an int.
  const std::int64_t span = static_cast<std::int64_t>(max_) - min_;
  if (span <= 0) return 0;
  return RoundedShare(static_cast<std::int64_t>(position_) - min_, 100, span);
}

void TGauge::SetBounds(const ui::Rect& bounds) {
  if (bounds_ == bounds) return;
  bounds_ = bounds;
  Invalidate();
}

void TGauge::SetFont(const ui::Font& font) {
  font_ = font;
  Invalidate();
}

ui::Rect TGauge::BarArea() const {
  ui::Rect r = bounds_;
  if (border_ == TBorderStyle::bsSingle) {
    ++r.left;
    ++r.top;
    --r.right;
    --r.bottom;
  }
  return r;
}

ui::Rect TGauge::FilledArea() const {
  const ui::Rect bar = BarArea();
  if (bar.Empty()) return {};
  const int pct = PercentDone();
  if (kind_ == TGaugeKind::gkHorizontalBar) {
    // The extra pixel is cut off again below: a bar 98 wide gives 50 at 50 percent, and 99 at 100
    // percent, limited to 98.
    int w = RoundedShare(pct, bar.Width() + 1, 100);
    if (w < 1) return {};
    if (w > bar.Width()) w = bar.Width();
    return {bar.left, bar.top, bar.left + w, bar.bottom};
  }
  int h = RoundedShare(pct, bar.Height() + 1, 100);
  if (h < 1) return {};
  if (h > bar.Height()) h = bar.Height();
  return {bar.left, bar.bottom - h, bar.right, bar.bottom};
}

void TGauge::Paint(ui::Canvas& canvas) const {
  // The black stays visible only where the bar is inset, which makes the border; without a border
  // the bar covers it.
  canvas.SetBrushColor(ui::clBlack);
  canvas.FillRect(bounds_);
  const ui::Rect bar = BarArea();
  if (bar.Empty()) return;
  canvas.SetBrushColor(back_);
  canvas.FillRect(bar);
  const ui::Rect filled = FilledArea();
  if (!filled.Empty()) {
    canvas.SetBrushColor(fore_);
    canvas.FillRect(filled);
  }
  if (!show_text_) return;

  char text[16];
  std::snprintf(text, sizeof text, "%d%%", PercentDone());
  canvas.SetFont(font_);
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  canvas.SetTextBackground(back_, true);
  const ui::Size extent = canvas.TextExtent(text);
  const int x = bounds_.left + (bounds_.Width() - extent.width) / 2;
  const int y = bounds_.top + (bounds_.Height() - extent.height) / 2;
  const std::optional<ui::Rect> saved = canvas.GetClip();
  // The part of the bar outside the filled part: one rectangle, as the
  // filled part always starts at the bar's left (or bottom) edge.
  ui::Rect rest = bar;
  if (!filled.Empty()) {
    if (kind_ == TGaugeKind::gkHorizontalBar)
      rest.left = filled.right;
    else
      rest.bottom = filled.top;
  }
  if (!filled.Empty()) {
    // The same text is drawn at the same place twice, each time clipped to one part, so a digit
    // that crosses the edge changes colour exactly there.
    canvas.SetClip(filled);
    canvas.SetTextColor(Inverted(fore_));
    canvas.TextOut(x, y, text);
  }
  if (!rest.Empty()) {
    canvas.SetClip(rest);
    canvas.SetTextColor(Inverted(back_));
    canvas.TextOut(x, y, text);
  }
  // The caller's clip is put back, as both passes may have replaced it.
  canvas.SetClip(saved);
}

}  // namespace velor::foundation
