// TFontLabel: a label whose caption is split at a separator character, the
// first part drawn in a colour and style of its own ("IGIC: ~7%" draws
// "IGIC: " and "7%" in two fonts); TLinkLabel: the caption label a control
// creates for itself and keeps beside it, which moves the focus to that
// control on its accelerator key.
//
// The labels are models: their host places them (BoundsRect), paints them
// on a canvas in client coordinates (Paint) and hears of changes through
// OnChanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/labelstr.h"
#include "ui/canvas.h"
#include "ui/progress.h"

namespace velor::navi {

enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TLinkLabelPos { lpTop, lpLeft, lpRight };

class TFontLabel {
 public:
  static constexpr char kDefaultSeparator = '~';

  TFontLabel() = default;
  virtual ~TFontLabel() = default;
  TFontLabel(const TFontLabel&) = delete;
  TFontLabel& operator=(const TFontLabel&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  // #0 turns the split off: the caption is drawn whole in the label's font.
  char Separator() const { return separator_; }
  void SetSeparator(char separator);
  ui::FontStyles FontStyle() const { return font_style_; }
  void SetFontStyle(ui::FontStyles style);
  ui::Color FontColor() const { return font_color_; }
  void SetFontColor(ui::Color color);

  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& font);
  ui::Color Color() const { return color_; }
  void SetColor(ui::Color color);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  ui::TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(ui::TextAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  // With AutoSize the label takes the size of what it draws (MeasureCaption).
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);

  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);

  // The host's parent window (an opaque token; nullptr none).
  const void* Parent() const { return parent_; }
  void SetParent(const void* parent);

  // The size the caption takes when drawn on `canvas`: both parts in their
  // own fonts with the separator left out, and, when accelerator characters
  // show, without the first "&"; one line unless WordWrap.
  ui::Size MeasureCaption(ui::Canvas& canvas) const;

  // Paints the client area (0, 0, width, height): unless transparent it is
  // filled with the label's colour; then the caption (two parts when the
  // separator comes after the first byte; disabled: separators removed,
  // embossed in clBtnHighlight at (1, 1) and clBtnShadow in place).
  virtual void Paint(ui::Canvas& canvas) const;
  // The DrawText flags of the caption.
  unsigned TextFormat() const;

  // Any change the host shows: painting, bounds, visibility, parent.
  std::function<void()> OnChanged;

 protected:
  void Changed();
  // The caption or the font changed (after any re-sizing).
  virtual void TextOrFontChanged() {}

 private:
  void AdjustSize();

  std::string name_;
  std::string caption_;
  char separator_ = kDefaultSeparator;
  ui::FontStyles font_style_ = ui::kBold;
  ui::Color font_color_ = ui::clBtnText;
  ui::Font font_;
  ui::Color color_ = ui::clBtnFace;
  bool transparent_ = false;
  ui::TextAlignment alignment_ = ui::TextAlignment::Left;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool word_wrap_ = false;
  bool show_accel_char_ = true;
  bool enabled_ = true;
  bool visible_ = true;
  bool auto_size_ = true;
  ui::Rect bounds_{0, 0, 65, 17};
  const void* parent_ = nullptr;
};

class TLinkLabel : public TFontLabel {
 public:
  foundation::TFocusTarget* FocusControl() const { return focus_control_; }
  void SetFocusControl(foundation::TFocusTarget* control) { focus_control_ = control; }
  // The control is going away: forgotten when it is the focus control.
  void Notification(const foundation::TFocusTarget* removed);

  // Alt+key: with a caption, a focus control, the label enabled and
  // accelerator characters shown, a key equal (ignoring ASCII case) to the
  // byte after the caption's first "&" focuses the focus control when it can
  // take it; true when the key was consumed.
  bool DialogChar(char key);

  // The control the label belongs to places it again (font or text changed).
  std::function<void()> OnPlace;

 protected:
  void TextOrFontChanged() override;

 private:
  foundation::TFocusTarget* focus_control_ = nullptr;
};

// Where a control's caption label goes: measured by MeasureCaption with w, h
// its size, lpTop at (left, top - h - spacing), lpLeft at
// (left - w - spacing, top + (height - h) div 2), lpRight at
// (right + spacing, the same top); the result is w x h there.
ui::Rect PlaceLinkLabel(const TFontLabel& label, ui::Canvas& canvas, const ui::Rect& control,
                        TLinkLabelPos pos, int spacing);

}  // namespace velor::navi
