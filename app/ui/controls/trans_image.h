// TTransImage: a picture that behaves like a flat button: a raised border
// while the mouse is over it, sunken while pressed (or, with AsButton, a
// whole button face), and optionally a drop-down menu instead of a click.
// A model: the host forwards enter, leave, press and release and paints it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/bitmap.h"
#include "ui/canvas.h"

namespace velor::navi {

enum class TTransPos { tpUpLeft, tpUpRight, tpDownLeft, tpDownRight };

// A pop-up menu's items; OnClick gets the index chosen.
struct TPopupMenu {
  std::vector<std::string> items;
  std::function<void(int index)> OnClick;
};

// What the image asks of its host after an event.
enum class TImagePaint {
  kRepaint,     // paint again when convenient
  kRepaintNow,  // paint again at once
  kRaised,      // draw the raised border over what is shown
  kSunken,      // draw the sunken border
  kErase,       // draw the border in the background colour
};

enum class TImageBorder { kRaised, kSunken, kErase };

class TTransImage {
 public:
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on) { Set(transparent_, on); }
  ui::Color TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(ui::Color c) { transparent_color_ = c; }
  // Stored only; drawing does not depend on it.
  TTransPos TransparentPos() const { return transparent_pos_; }
  void SetTransparentPos(TTransPos pos) { Set(transparent_pos_, pos); }
  bool UseParentColor() const { return use_parent_color_; }
  void SetUseParentColor(bool on) { Set(use_parent_color_, on); }
  // The parent's brush colour (the host keeps it current).
  void SetParentColor(ui::Color c) { parent_color_ = c; }
  bool AsButton() const { return as_button_; }
  void SetAsButton(bool on) { Set(as_button_, on); }
  bool DisplayBorder() const { return display_border_; }
  void SetDisplayBorder(bool on) { Set(display_border_, on); }
  bool Center() const { return center_; }
  void SetCenter(bool on) { Set(center_, on); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  // Not owned; nullptr: presses click.
  TPopupMenu* DropDownMenu() const { return menu_; }
  void SetDropDownMenu(TPopupMenu* menu) { menu_ = menu; }

  const std::optional<ui::Bitmap>& Picture() const { return picture_; }
  // The picture-change step: with AutoSize and a picture of positive size
  // the control takes its size; repaints at once.
  void SetPicture(std::optional<ui::Bitmap> picture);
  // Opaque exactly when the picture covers the control.
  bool Opaque() const;
  // The palette the picture is drawn with: its bitmap's colour table (empty
  // for a direct-colour bitmap), empty without a picture.
  std::span<const ui::Color> GetPalette() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { Set(enabled_, on); }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { Set(visible_, on); }
  // In the parent's coordinates; a new image is 105 x 105.
  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& r);

  bool Hovering() const { return hovering_; }
  bool Down() const { return down_; }

  // Where the picture goes: the client with Stretch, the picture's size
  // centred with Center, else the picture's size at (0, 0).
  ui::Rect TargetRect() const;
  // The whole image in client coordinates (see the painting rules in the
  // source); the hover border is part of it while hovering.
  void Paint(ui::Canvas& canvas) const;
  // The border alone: light top and left, dark right and bottom.
  void DrawBorder(ui::Canvas& canvas, TImageBorder border) const;

  // Events, ignored while disabled or hidden.
  void MouseEnter();
  void MouseLeave();
  void MouseDown(bool left);
  void MouseUp(bool left);

  std::function<void()> OnClick;
  std::function<void(TImagePaint)> OnPaint;
  // The screen point of a client point (for the menu's corner).
  std::function<ui::Point(ui::Point)> ClientToScreen;

 private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Ask(TImagePaint::kRepaint);
  }
  void Ask(TImagePaint what);
  bool Active() const { return enabled_ && visible_; }

  bool transparent_ = true;
  ui::Color transparent_color_ = ui::clBtnFace;
  TTransPos transparent_pos_ = TTransPos::tpDownLeft;
  bool use_parent_color_ = true;
  ui::Color parent_color_ = ui::clBtnFace;
  bool as_button_ = false;
  bool display_border_ = true;
  bool auto_size_ = false;
  bool center_ = false;
  bool stretch_ = false;
  TPopupMenu* menu_ = nullptr;
  std::optional<ui::Bitmap> picture_;
  bool enabled_ = true;
  bool visible_ = true;
  ui::Rect bounds_{0, 0, 105, 105};
  bool hovering_ = false;
  bool down_ = false;
};

}  // namespace velor::navi
