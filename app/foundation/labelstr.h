// TLabelStr: a label whose caption is a TString of any length. It can flash
// (a timer of its own toggles it visible and invisible), sizes itself to its
// caption, and moves the focus to its focus control on its accelerator key.
//
// The label is a model: its owner places it (BoundsRect), paints it on a
// canvas (Paint) and forwards dialog characters (DialogChar); OnInvalidate
// tells the owner when it needs painting again.
#pragma once

#include <functional>
#include <memory>

#include "foundation/tstring.h"
#include "ui/canvas.h"
#include "ui/progress.h"
#include "ui/timer.h"

namespace velor::foundation {

// A control that can receive the focus: what a label's accelerator reaches.
class TFocusTarget {
 public:
  virtual ~TFocusTarget() = default;
  virtual bool CanFocus() const = 0;
  virtual void SetFocus() = 0;
};

class TCustomLabelStr {
 public:
  static constexpr int kDefaultInterval = 500;

  // A new label is 65 x 17 pixels at (0, 0), opaque, auto-sized, not
  // word-wrapped, with an accelerator character.
  TCustomLabelStr();
  virtual ~TCustomLabelStr();
  TCustomLabelStr(const TCustomLabelStr&) = delete;
  TCustomLabelStr& operator=(const TCustomLabelStr&) = delete;

  // The caption; changing it through this reference repaints and re-sizes.
  TString& Caption() { return caption_; }
  const TString& Caption() const { return caption_; }
  // Nil, or a lone "&" while ShowAccelChar is on, gives an empty caption.
  void SetCaption(const char* text);

  bool Flashing() const { return timer_ != nullptr; }
  // On: a timer of the label toggles Visible every Interval milliseconds.
  // Off: the timer goes and the label is visible again.
  void SetFlashing(bool on);
  int Interval() const { return interval_; }
  // A negative interval is taken as its magnitude; a running timer follows.
  void SetInterval(int ms);

  ui::TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(ui::TextAlignment alignment);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);

  TFocusTarget* FocusControl() const { return focus_control_; }
  void SetFocusControl(TFocusTarget* control) { focus_control_ = control; }
  // A control is going away: the label forgets it when it is its focus control.
  virtual void Notification(const TFocusTarget* removed);

  const ui::Font& Font() const { return font_; }
  // The font-changed message: re-sizes, then is passed on to the parent
  // (OnParentFontChanged).
  void SetFont(const ui::Font& font);
  ui::Color Color() const { return color_; }
  void SetColor(ui::Color color);

  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // Paints in the bounds rectangle: an opaque label fills it with its colour;
  // the caption is drawn with the label's font, aligned, with tab expansion
  // and word breaking; without ShowAccelChar an "&" is drawn as it is.
  virtual void Paint(ui::Canvas& canvas) const;

  // The dialog-character message: with a caption, a focus control, the label
  // enabled and ShowAccelChar on, a key equal (ignoring case) to the byte
  // after the caption's first "&" moves the focus to the focus control (when
  // it can take it); true when the key was consumed.
  bool DialogChar(char key);

  // The DrawText format of the caption for this label's settings.
  unsigned TextFormat() const;

  std::function<void()> OnInvalidate;         // the label needs painting
  std::function<void()> OnParentFontChanged;  // the font message, passed on
  int Invalidations() const { return invalidations_; }

 protected:
  void Invalidate();
  // With AutoSize and a caption: measures the caption on the screen (word
  // breaking only with WordWrap) and takes the measured width and height,
  // keeping the right edge when right-aligned.
  void AdjustSize();

 private:
  void TextChanged();

  TString caption_;
  std::unique_ptr<ui::Timer> timer_;
  int interval_ = kDefaultInterval;
  ui::TextAlignment alignment_ = ui::TextAlignment::Left;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  bool show_accel_char_ = true;
  bool transparent_ = false;
  TFocusTarget* focus_control_ = nullptr;
  ui::Font font_;
  ui::Color color_ = ui::clBtnFace;
  ui::Rect bounds_{0, 0, 65, 17};
  bool visible_ = true;
  bool enabled_ = true;
  int invalidations_ = 0;
};

class TLabelStr : public TCustomLabelStr {
 public:
  using TCustomLabelStr::TCustomLabelStr;
};

}  // namespace velor::foundation
