// TGauge: a bar gauge that shows how far a value has come between Min and
// Max, as a filled part of a bar and as a percentage written across it. The
// gauge is a model: its owner places it, paints it on a canvas and hears of
// changes that need painting through OnInvalidate.
#pragma once

#include <functional>

#include "ui/canvas.h"

namespace velor::foundation {

enum class TGaugeKind { gkHorizontalBar, gkVerticalBar };
enum class TBorderStyle { bsNone, bsSingle };

class TGauge {
 public:
  // A new gauge: 100 x 100 at (0, 0), single border, navy on white, 0..100.
  TGauge();

  TGaugeKind Kind() const { return kind_; }
  void SetKind(TGaugeKind kind);
  bool ShowText() const { return show_text_; }
  void SetShowText(bool on);
  TBorderStyle BorderStyle() const { return border_; }
  void SetBorderStyle(TBorderStyle style);
  ui::Color ForeColor() const { return fore_; }
  void SetForeColor(ui::Color color);
  ui::Color BackColor() const { return back_; }
  void SetBackColor(ui::Color color);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Min is kept at most Max and pulls Position up to it; Max is kept at
  // least Min and pulls Position down; Position is clamped to Min..Max.
  // Each repaints only when the percentage shown changes.
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);
  // (Position - Min) x 100 / (Max - Min) rounded to the nearest integer; 0
  // when Max = Min.
  int PercentDone() const;

  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);
  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& font);

  // The bar area (the bounds less a 1-pixel border when bordered) and its
  // filled part: from the left over percentage x (width + 1) / 100 pixels
  // (from the bottom for a vertical gauge), rounded; empty below 1 pixel.
  ui::Rect BarArea() const;
  ui::Rect FilledArea() const;

  // Paints what the gauge shows: black outside the bar area, the back colour
  // over it and the fore colour over the filled part; with ShowText the
  // percentage ("%d%%") centred, drawn inverted over both parts (each
  // part's colour with every RGB bit flipped).
  void Paint(ui::Canvas& canvas) const;

  std::function<void()> OnInvalidate;
  int Invalidations() const { return invalidations_; }

 private:
  void Invalidate();
  // Sets the range and position, repainting when the percentage changes.
  void Change(int min, int max, int position);

  TGaugeKind kind_ = TGaugeKind::gkHorizontalBar;
  bool show_text_ = true;
  TBorderStyle border_ = TBorderStyle::bsSingle;
  ui::Color fore_ = ui::clNavy;
  ui::Color back_ = ui::clWhite;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  ui::Rect bounds_{0, 0, 100, 100};
  ui::Font font_;
  int invalidations_ = 0;
};

}  // namespace velor::foundation
