/*
 * Keeps a caption with its fonts and flags, measures it, and draws it in one or two runs split at
 * a separator. The setters return early on an equal value; those that alter the measured size run
 * AdjustSize before Changed, so OnChanged finds the new bounds. A new caption or font ends in
 * TextOrFontChanged, which the link label passes on to OnPlace, where a host can call
 * PlaceLinkLabel.
 */
#include "ui/controls/font_label.h"

#include <algorithm>

#include "ui/draw_text.h"
#include "ui/platform.h"

namespace velor::navi {

namespace {

// The split of a caption: the first part and the rest, or no split when the
// separator is #0, absent, or the caption's first byte.
struct Split {
  bool two = false;
  std::string first;
  std::string second;
};

// "IGIC: ~7%" gives "IGIC: " and "7%". The cut is at the first separator; later ones stay in the
// second part.
Split SplitCaption(const std::string& caption, char separator) {
  Split s;
  if (separator == 0) return s;
  const std::size_t at = caption.find(separator);
  if (at == std::string::npos || at == 0) return s;
  s.two = true;
  s.first = caption.substr(0, at);
  s.second = caption.substr(at + 1);
  return s;
}

std::string WithoutSeparators(std::string text, char separator) {
  if (separator != 0) text.erase(std::remove(text.begin(), text.end(), separator), text.end());
  return text;
}

// The extent DrawText gives `text` with `format`, one line unless word-wrapped.
ui::Size Extent(ui::Canvas& canvas, const ui::Font& font, std::string_view text, int width,
                unsigned format) {
  // The font must be set before the measure, since DT_CALCRECT sizes the rectangle by the canvas's
  // current font. It draws nothing, but the canvas keeps this font afterwards, so a caller must
  // set its own again before drawing.
  canvas.SetFont(font);
  ui::Rect r{0, 0, width, 0};
  ui::DrawText(canvas, text, r, format | ui::DT_CALCRECT);
  return {r.Width(), r.Height()};
}

}  // namespace

// ---------------------------------------------------------------- TFontLabel

void TFontLabel::Changed() {
  if (OnChanged) OnChanged();
}

void TFontLabel::SetCaption(std::string_view caption) {
  if (caption_ == caption) return;
  caption_ = std::string(caption);
  // Resized before the notices go out, so handlers of both see bounds that match the new caption.
  AdjustSize();
  Changed();
  TextOrFontChanged();
}

void TFontLabel::SetSeparator(char separator) {
  if (separator_ == separator) return;
  separator_ = separator;
  AdjustSize();
  Changed();
}

void TFontLabel::SetFontStyle(ui::FontStyles style) {
  if (font_style_ == style) return;
  font_style_ = style;
  AdjustSize();
  Changed();
}

void TFontLabel::SetFontColor(ui::Color color) {
  if (font_color_ == color) return;
  font_color_ = color;
  // No AdjustSize here: a colour does not change the extent of the text.
  Changed();
}

void TFontLabel::SetFont(const ui::Font& font) {
  if (font_ == font) return;
  font_ = font;
  AdjustSize();
  Changed();
  TextOrFontChanged();
}

// Setters for values that MeasureCaption does not read, so they notify without resizing.
#define VELOR_SIMPLE_SETTER(Setter, field, Type) \
  void TFontLabel::Setter(Type value) {          \
    if (field == value) return;                  \
    field = value;                               \
    Changed();                                   \
  }
VELOR_SIMPLE_SETTER(SetColor, color_, ui::Color)
VELOR_SIMPLE_SETTER(SetTransparent, transparent_, bool)
VELOR_SIMPLE_SETTER(SetAlignment, alignment_, ui::TextAlignment)
VELOR_SIMPLE_SETTER(SetLayout, layout_, TTextLayout)
VELOR_SIMPLE_SETTER(SetEnabled, enabled_, bool)
VELOR_SIMPLE_SETTER(SetVisible, visible_, bool)
VELOR_SIMPLE_SETTER(SetParent, parent_, const void*)
#undef VELOR_SIMPLE_SETTER

void TFontLabel::SetWordWrap(bool on) {
  if (word_wrap_ == on) return;
  word_wrap_ = on;
  AdjustSize();
  Changed();
}

void TFontLabel::SetShowAccelChar(bool on) {
  if (show_accel_char_ == on) return;
  show_accel_char_ = on;
  AdjustSize();
  Changed();
}

void TFontLabel::SetAutoSize(bool on) {
  if (auto_size_ == on) return;
  auto_size_ = on;
  AdjustSize();
  Changed();
}

void TFontLabel::SetBounds(const ui::Rect& bounds) {
  if (bounds_ == bounds) return;
  // With AutoSize on, the next AdjustSize keeps this left and top but replaces right and bottom.
  bounds_ = bounds;
  Changed();
}

unsigned TFontLabel::TextFormat() const {
  unsigned format = ui::DT_EXPANDTABS;
  if (word_wrap_) format |= ui::DT_WORDBREAK;
  if (alignment_ == ui::TextAlignment::Right) format |= ui::DT_RIGHT;
  if (alignment_ == ui::TextAlignment::Center) format |= ui::DT_CENTER;
  // DrawText honours vertical centring and bottom alignment only together with DT_SINGLELINE.
  if (layout_ == TTextLayout::tlCenter) format |= ui::DT_SINGLELINE | ui::DT_VCENTER;
  if (layout_ == TTextLayout::tlBottom) format |= ui::DT_SINGLELINE | ui::DT_BOTTOM;
  if (!show_accel_char_) format |= ui::DT_NOPREFIX;
  return format;
}

ui::Size TFontLabel::MeasureCaption(ui::Canvas& canvas) const {
  std::string text = caption_;
  // Done before the split, so the accelerator mark adds no width in whichever part it stands.
  if (show_accel_char_) {
    const std::size_t amp = text.find('&');
    if (amp != std::string::npos) text.erase(amp, 1);
  }
  // The measure draws nothing: the first "&" is already gone, the rest is
  // measured as it stands.
  unsigned format = ui::DT_EXPANDTABS | ui::DT_NOPREFIX;
  if (word_wrap_) format |= ui::DT_WORDBREAK;
  // Wrapping needs the label's present width; otherwise the width is made so large that it sets no
  // limit.
  const int width = word_wrap_ ? bounds_.Width() : 0x3FFFFFFF;
  const Split split = SplitCaption(text, separator_);
  if (!split.two) return Extent(canvas, font_, WithoutSeparators(text, separator_), width, format);
  ui::Font first = font_;
  first.style = font_style_;
  const ui::Size a = Extent(canvas, first, split.first, width, format);
  const ui::Size b = Extent(canvas, font_, WithoutSeparators(split.second, separator_), width, format);
  // The parts stand side by side: 50 x 13 and 20 x 15 give 70 x 15.
  return {a.width + b.width, std::max(a.height, b.height)};
}

void TFontLabel::AdjustSize() {
  // Measuring needs the platform's screen canvas, so without a platform the bounds stay as they
  // are. An empty caption also keeps the last size instead of shrinking to nothing.
  if (!auto_size_ || caption_.empty() || !ui::HasPlatform()) return;
  const ui::Size size = MeasureCaption(ui::Platform().ScreenCanvas());
  // The top left corner stays fixed; the label grows or shrinks to the right and downwards,
  // whatever the alignment.
  bounds_.right = bounds_.left + size.width;
  bounds_.bottom = bounds_.top + size.height;
}

void TFontLabel::Paint(ui::Canvas& canvas) const {
  const int width = bounds_.Width();
  const int height = bounds_.Height();
  if (!transparent_) {
    canvas.SetBrushColor(color_);
    canvas.FillRect({0, 0, width, height});
  }
  canvas.SetTextBackground(color_, true);
  const unsigned format = TextFormat();

  // The caption is measured first; an empty one (or "&" alone with
  // accelerators shown) measures as one blank.
  const bool blank = caption_.empty() || (show_accel_char_ && caption_ == "&");
  canvas.SetFont(font_);
  ui::Rect calc{0, 0, width, 0};
  ui::DrawText(canvas, blank ? std::string_view(" ") : std::string_view(caption_), calc,
               format | ui::DT_CALCRECT);
  ui::Rect rect{0, 0, width, height};
  if (layout_ == TTextLayout::tlCenter) {
    // For a height of 17 and text 13 high, top is (17 - 13) / 2 + 1 = 3 and bottom 16.
    rect.top = (height - calc.Height()) / 2 + 1;
    rect.bottom = rect.top + calc.Height();
  }

  if (!enabled_) {
    const std::string text = WithoutSeparators(caption_, separator_);
    // The highlight copy goes first, one pixel right and down, so the shadow copy drawn after it
    // lies on top and gives the embossed look. Both use the label's own font for the whole
    // caption, so the first part's style and colour do not show while disabled.
    ui::Rect shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    canvas.SetTextColor(ui::clBtnHighlight);
    ui::DrawText(canvas, text, shifted, format);
    canvas.SetTextColor(ui::clBtnShadow);
    ui::DrawText(canvas, text, rect, format);
    return;
  }

  const Split split = SplitCaption(caption_, separator_);
  if (!split.two) {
    ui::DrawText(canvas, caption_, rect, format);
    return;
  }
  // Two parts: the first in FontColor and FontStyle, the second in the
  // label's font, drawn one after the other from where the whole caption
  // starts under the alignment.
  ui::Font first = font_;
  first.style = font_style_;
  first.color = font_color_;
  // The alignment is worked out in x for both parts together. Left in the flags, it would align
  // each part within its own rectangle and pull them apart.
  const unsigned left_format = format & ~unsigned{ui::DT_CENTER | ui::DT_RIGHT};
  const int first_width = Extent(canvas, first, split.first, width, left_format).width;
  const int second_width = Extent(canvas, font_, split.second, width, left_format).width;
  int x = 0;
  // In a width of 100 with parts of 40 and 20, right alignment starts at x = 40 and centring at
  // 20; the second part then follows at 80 or 60.
  if (alignment_ == ui::TextAlignment::Right) x = width - first_width - second_width;
  if (alignment_ == ui::TextAlignment::Center) x = (width - first_width - second_width) / 2;
  canvas.SetFont(first);
  ui::Rect part{x, rect.top, width, rect.bottom};
  ui::DrawText(canvas, split.first, part, left_format);
  canvas.SetFont(font_);
  part.left = x + first_width;
  ui::DrawText(canvas, split.second, part, left_format);
}

// ---------------------------------------------------------------- TLinkLabel

void TLinkLabel::Notification(const foundation::TFocusTarget* removed) {
  // The focus control is a plain pointer that this label does not own, so it must be dropped
  // before the control is destroyed, or DialogChar would call through a dangling pointer.
  if (removed && removed == focus_control_) focus_control_ = nullptr;
}

bool TLinkLabel::DialogChar(char key) {
  if (Caption().empty() || !focus_control_ || !Enabled() || !ShowAccelChar()) return false;
  const std::string& c = Caption();
  const std::size_t amp = c.find('&');
  // A "&" as the last byte has no key after it, and the check also keeps the index below in range.
  if (amp == std::string::npos || amp + 1 >= c.size()) return false;
  auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
  if (lower(c[amp + 1]) != lower(key)) return false;
  // A control that cannot take the focus now is left alone, yet the matching key still counts as
  // consumed.
  if (focus_control_->CanFocus()) focus_control_->SetFocus();
  return true;
}

void TLinkLabel::TextOrFontChanged() {
  if (OnPlace) OnPlace();
}

// ------------------------------------------------------------------- placing

ui::Rect PlaceLinkLabel(const TFontLabel& label, ui::Canvas& canvas, const ui::Rect& control,
                        TLinkLabelPos pos, int spacing) {
  // Measured afresh instead of read from BoundsRect, so the place is right even when AutoSize is
  // off or the bounds are stale.
  const ui::Size s = label.MeasureCaption(canvas);
  ui::Point at;
  switch (pos) {
    case TLinkLabelPos::lpTop:
      at = {control.left, control.top - s.height - spacing};
      break;
    case TLinkLabelPos::lpLeft:
      // For a control at (100, 50, 200, 71), a 40 x 13 label and spacing 3, this gives x = 57 and
      // y = 50 + 8 / 2 = 54, so the result is (57, 54, 97, 67).
      at = {control.left - s.width - spacing, control.top + (control.Height() - s.height) / 2};
      break;
    case TLinkLabelPos::lpRight:
      at = {control.right + spacing, control.top + (control.Height() - s.height) / 2};
      break;
  }
  return {at.x, at.y, at.x + s.width, at.y + s.height};
}

}  // namespace velor::navi
