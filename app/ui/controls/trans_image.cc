/*
 * Turns mouse events into two flags, hovering_ and down_, and tells the host through OnPaint what
 * to redraw. Paint and DrawBorder only read that state, and the flags are set before each request,
 * so a host may paint from inside the callback. With a menu, the press does all the work and
 * clears the flags itself; without one, the press only marks the image down and the release
 * clicks. A release counts only after a press.
 */
#include "ui/controls/trans_image.h"

#include "ui/controls/button_face.h"
#include "ui/platform.h"

namespace velor::navi {

void TTransImage::Ask(TImagePaint what) {
  if (OnPaint) OnPaint(what);
}

void TTransImage::SetStretch(bool on) {
  stretch_ = on;
  Ask(TImagePaint::kRepaint);
}

void TTransImage::SetAutoSize(bool on) {
  auto_size_ = on;
  // Runs the sizing again with a copy of the current picture, so turning AutoSize on fits the
  // control at once; turning it off keeps the present bounds.
  SetPicture(picture_);
}

void TTransImage::SetPicture(std::optional<ui::Bitmap> picture) {
  picture_ = std::move(picture);
  // The bounds are written directly rather than through SetBounds, which would add a kRepaint to
  // the request below. An empty picture leaves them unchanged.
  if (auto_size_ && picture_ && picture_->Width() > 0 && picture_->Height() > 0) {
    bounds_.right = bounds_.left + picture_->Width();
    bounds_.bottom = bounds_.top + picture_->Height();
  }
  Ask(TImagePaint::kRepaintNow);
}

bool TTransImage::Opaque() const {
  return picture_ && picture_->Width() == bounds_.Width() && picture_->Height() == bounds_.Height();
}

std::span<const ui::Color> TTransImage::GetPalette() const {
  if (!picture_) return {};
  return picture_->ColorTable();
}

void TTransImage::SetBounds(const ui::Rect& r) {
  if (bounds_ == r) return;
  bounds_ = r;
  Ask(TImagePaint::kRepaint);
}

ui::Rect TTransImage::TargetRect() const {
  const int w = bounds_.Width();
  const int h = bounds_.Height();
  if (stretch_) return {0, 0, w, h};
  const int pw = picture_ ? picture_->Width() : 0;
  const int ph = picture_ ? picture_->Height() : 0;
  if (center_) {
    // Negative when the picture is larger than the control: (20 - 32) / 2 = -6, so it overhangs on
    // both sides.
    const int left = (w - pw) / 2;
    const int top = (h - ph) / 2;
    return {left, top, left + pw, top + ph};
  }
  return {0, 0, pw, ph};
}

void TTransImage::Paint(ui::Canvas& canvas) const {
  const ui::Rect client{0, 0, bounds_.Width(), bounds_.Height()};
  std::optional<ui::Color> cut;
  if (transparent_ && picture_) cut = picture_->AutoTransparentColor();
  if (display_border_ && as_button_) {
    ui::Rect inner =
        DrawButtonFace(canvas, client, TButtonFaceStyle::bsNew, down_, hovering_);
    inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    if (picture_) canvas.DrawBitmap(*picture_, inner, cut);
    return;
  }
  if (picture_) canvas.DrawBitmap(*picture_, TargetRect(), cut);
  if (display_border_ && Active() && hovering_)
    DrawBorder(canvas, down_ ? TImageBorder::kSunken : TImageBorder::kRaised);
}

void TTransImage::DrawBorder(ui::Canvas& canvas, TImageBorder border) const {
  const int w = bounds_.Width();
  const int h = bounds_.Height();
  ui::Color light = ui::clBtnHighlight;
  ui::Color dark = ui::clBtnShadow;
  if (border == TImageBorder::kSunken) std::swap(light, dark);
  if (border == TImageBorder::kErase)
    light = dark = use_parent_color_ ? parent_color_ : transparent_color_;
  canvas.SetPen(light, 1);
  canvas.MoveTo({0, h});
  canvas.LineTo({0, 0});
  canvas.LineTo({w - 1, 0});
  // Only the pen changes; the position stays at the top-right corner, so the dark strokes carry on
  // from there.
  canvas.SetPen(dark, 1);
  canvas.LineTo({w - 1, h - 1});
  canvas.LineTo({0, h - 1});
}

void TTransImage::MouseEnter() {
  if (!Active()) return;
  hovering_ = true;
  down_ = false;
  if (display_border_ && !as_button_) Ask(TImagePaint::kRaised);
  if (display_border_ && as_button_) Ask(TImagePaint::kRepaint);
}

void TTransImage::MouseLeave() {
  if (!Active() || (!hovering_ && !down_)) return;
  hovering_ = false;
  down_ = false;
  if (display_border_) Ask(as_button_ ? TImagePaint::kRepaint : TImagePaint::kErase);
}

void TTransImage::MouseDown(bool left) {
  if (!Active() || !left) return;
  down_ = true;
  if (menu_) {
    hovering_ = true;
    Ask(TImagePaint::kRepaintNow);
    const ui::Point corner{0, bounds_.Height()};
    const ui::Point at = ClientToScreen ? ClientToScreen(corner) : corner;
    const int chosen = ui::Platform().PopupMenu(menu_->items, at);
    // The menu has closed, so the image is released and repainted before the choice is handed on;
    // the menu's callback finds both flags cleared.
    hovering_ = false;
    down_ = false;
    Ask(TImagePaint::kRepaintNow);
    if (chosen >= 0 && menu_->OnClick) menu_->OnClick(chosen);
    return;
  }
  if (display_border_) Ask(as_button_ ? TImagePaint::kRepaint : TImagePaint::kSunken);
}

void TTransImage::MouseUp(bool left) {
  if (!Active() || !left || !down_) return;
  down_ = false;
  if (display_border_) Ask(as_button_ ? TImagePaint::kRepaintNow : TImagePaint::kRaised);
  if (!menu_ && OnClick) OnClick();
}

}  // namespace velor::navi
