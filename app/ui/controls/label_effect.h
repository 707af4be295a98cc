// TLabelEffect: a caption drawn with a shadow: a single offset copy
// (esShadow) or a solid extrusion made of one copy per pixel of depth
// (esExtruded), in the shadow colour, falling down and right from the
// caption in the font's colour, on a transparent background. The label
// takes the size of what it draws. A model: the host places it, paints it
// and hears of changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/canvas.h"

namespace velor::navi {

enum class TEffectStyle { esNone, esShadow, esExtruded };

class TLabelEffect {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  const ui::Font& Font() const { return font_; }  // its colour is the caption's
  void SetFont(const ui::Font& font);
  ui::Color ShadowColor() const { return shadow_color_; }
  void SetShadowColor(ui::Color color);
  // Pixels the shadow reaches from the caption; negative counts as 0.
  int Depth() const { return depth_; }
  void SetDepth(int depth);
  TEffectStyle Style() const { return style_; }
  void SetStyle(TEffectStyle style);

  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);

  // The caption's extent on `canvas` plus the shadow's depth on each axis
  // (none with esNone).
  ui::Size MeasureCaption(ui::Canvas& canvas) const;
  // The bounds become MeasureCaption's size, at the same place (the host
  // calls it after changes).
  void Measure(ui::Canvas& canvas);

  // Paints the shadow copies farthest first, then the caption.
  void Paint(ui::Canvas& canvas) const;

  std::function<void()> OnChanged;

 private:
  void Changed();
  int ShadowDepth() const { return style_ == TEffectStyle::esNone ? 0 : depth_; }

  std::string name_;
  std::string caption_;
  ui::Font font_{"Times New Roman", 24, ui::kBold, ui::clNavy};
  ui::Color shadow_color_ = ui::clGray;
  int depth_ = 4;
  TEffectStyle style_ = TEffectStyle::esExtruded;
  ui::Rect bounds_{0, 0, 100, 40};
};

}  // namespace velor::navi
