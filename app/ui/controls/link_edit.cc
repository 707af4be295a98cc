/*
 * Models an edit box with an embedded button and a caption label, leaving real focus and text
 * editing to the host. Setters that affect size go through Resize, which fixes the height, places
 * the button, then the label, and reports the change; the others report directly or just place the
 * label. Enter and Leave switch colour and alignment, which in turn decides whether the model
 * paints its own text. Key and mouse methods answer what should happen, and the host acts on the
 * answer.
 */
#include "ui/controls/link_edit.h"

#include <algorithm>

#include "ui/controls/button_face.h"
#include "ui/draw_text.h"
#include "ui/platform.h"

namespace velor::navi {

// ---------------------------------------------------------------- TLinkButton

TLinkButton::TLinkButton() : font_{"Arial", 8, ui::kBold, ui::clBtnText} {}

void TLinkButton::Changed() {
  if (OnChanged) OnChanged();
}

void TLinkButton::SetKind(TLinkGlyphType kind) {
  if (kind_ == kind) return;
  // The old picture has to go because Paint tests the glyph before the kind: a leftover one would
  // hide the arrow or the dots.
  glyph_.reset();
  num_glyphs_ = 1;
  caption_.clear();
  kind_ = kind;
  if (kind == TLinkGlyphType::ltEllipsis) caption_ = "...";
  Changed();
}

void TLinkButton::SetGlyph(std::optional<ui::Bitmap> glyph) {
  glyph_ = std::move(glyph);
  num_glyphs_ = 1;
  Changed();
}

void TLinkButton::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Changed();
}

void TLinkButton::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  Changed();
}

void TLinkButton::SetDown(bool on) {
  if (down_ == on) return;
  down_ = on;
  Changed();
}

void TLinkButton::SetBounds(const ui::Rect& r) {
  if (bounds_ == r) return;
  bounds_ = r;
  Changed();
}

void TLinkButton::Paint(ui::Canvas& canvas) const {
  const ui::Rect client{0, 0, bounds_.Width(), bounds_.Height()};
  const ui::Rect inner = DrawButtonFace(canvas, client, TButtonFaceStyle::bsNew, down_);
  // A pressed button moves its content one pixel right and down, on top of the pressed face.
  const int shift = down_ ? 1 : 0;
  const ui::Rect content{inner.left + shift, inner.top + shift, inner.right + shift,
                         inner.bottom + shift};
  const ui::Color ink = enabled_ ? ui::clBtnText : ui::clGrayText;
  if (glyph_ && !glyph_->Empty()) {
    // Images lie side by side, so a 32 pixel wide bitmap with two glyphs yields a 16 pixel image,
    // copied from column 0.
    const int w = glyph_->Width() / num_glyphs_;
    const int h = glyph_->Height();
    ui::Bitmap first(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) first.SetPixel(x, y, glyph_->Pixel(x, y));
    const int left = content.left + (content.Width() - w) / 2;
    const int top = content.top + (content.Height() - h) / 2;
    // The transparent colour comes from the cut-out image, not from the whole strip.
    canvas.DrawBitmap(first, {left, top, left + w, top + h}, first.AutoTransparentColor());
  } else if (kind_ == TLinkGlyphType::ltDown) {
    DrawDownArrow(canvas, content, ink);
  } else if (!caption_.empty()) {
    canvas.SetFont(font_);
    canvas.SetTextColor(ink);
    canvas.SetTextBackground(ui::clBtnFace, true);
    ui::Rect r = content;
    ui::DrawText(canvas, caption_, r, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
  }
}

// ------------------------------------------------------------------ TLinkEdit

TLinkEdit::TLinkEdit(TLabelOwner* owner) : link_(owner, this) {
  // The kind is set before Resize runs, because ButtonWidth depends on it.
  button_.SetKind(TLinkGlyphType::ltEllipsis);
  link_.place = [this] { PlaceLabel(); };
  Resize();
}

TLinkEdit::~TLinkEdit() {
  // A label created through the link has this edit box as its focus control and may live on with
  // the form, so it is notified while this object and its link still exist.
  if (TLinkLabel* label = link_.Label()) label->Notification(this);
}

void TLinkEdit::Changed() {
  if (OnChanged) OnChanged();
}

void TLinkEdit::SetName(std::string name) {
  // Copied first, since the next line moves the string away into the link.
  name_ = name;
  link_.SetControlName(std::move(name));
}

void TLinkEdit::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  Changed();
}

void TLinkEdit::SetFont(const ui::Font& font) {
  if (font_ == font) return;
  font_ = font;
  // The font's height decides the preferred height. Resize ends with Changed, so the setters that
  // call it do not report again.
  Resize();
}

void TLinkEdit::SetCtl3D(bool on) {
  if (ctl3d_ == on) return;
  ctl3d_ = on;
  Resize();
}

void TLinkEdit::SetBorder(bool on) {
  if (border_ == on) return;
  border_ = on;
  Resize();
}

void TLinkEdit::SetPasswordChar(char c) {
  if (password_char_ == c) return;
  password_char_ = c;
  Changed();
}

void TLinkEdit::SetGlyphType(TLinkGlyphType kind) {
  if (button_.Kind() == kind) return;
  button_.SetKind(kind);
  Resize();
}

void TLinkEdit::SetGlyph(std::optional<ui::Bitmap> glyph) {
  // The kind must change before the picture is set: SetKind drops the glyph, so the reverse order
  // could erase the new one.
  button_.SetKind(TLinkGlyphType::ltNone);
  button_.SetGlyph(std::move(glyph));
  Changed();
}

void TLinkEdit::SetShowButton(bool on) {
  button_.SetVisible(on);
  Changed();
}

void TLinkEdit::SetAlignment(ui::TextAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Changed();
}

void TLinkEdit::SetLabelPos(TLinkLabelPos pos) {
  if (label_pos_ == pos) return;
  label_pos_ = pos;
  PlaceLabel();
}

void TLinkEdit::SetSpacing(int spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  PlaceLabel();
}

void TLinkEdit::SetLabelCaption(std::string_view caption) {
  link_.SetCaption(caption);
}

void TLinkEdit::SetEnabled(bool on) {
  enabled_ = on;
  button_.SetEnabled(on);
  Changed();
}

void TLinkEdit::SetShowing(bool on) {
  if (TLinkLabel* label = link_.Label()) label->SetVisible(on);
}

void TLinkEdit::SetParent(const void* parent) {
  link_.SetParent(parent);
}

void TLinkEdit::SetBounds(const ui::Rect& bounds) {
  // With a platform present, the given bottom lasts only when both the 3-D look and the border are
  // off; otherwise Resize replaces it with the preferred height.
  bounds_ = bounds;
  Resize();
}

int TLinkEdit::PreferredHeight() const {
  ui::Canvas& screen = ui::Platform().ScreenCanvas();
  // The default font is measured first and the edit font second, as both share one screen canvas.
  // With a border metric of 1, an edit font 16 high and a default font 13 high, the result is 4 +
  // 16 + 3 = 23.
  screen.SetFont(ui::Font{});
  const int s = screen.Metrics().tm.height;
  screen.SetFont(font_);
  const int h = screen.Metrics().tm.height;
  return 4 * ui::Platform().SystemMetric(ui::SM_CYBORDER) + h + std::min(h, s) / 4;
}

int TLinkEdit::ButtonWidth() const {
  int w = ui::Platform().SystemMetric(ui::SM_CXHSCROLL);
  if (button_.Kind() == TLinkGlyphType::ltEllipsis) {
    ui::Canvas& screen = ui::Platform().ScreenCanvas();
    screen.SetFont(button_.Font());
    // With a scroll bar width of 17, dots 12 wide need 14 and the button stays at 17; dots 18 wide
    // make it 20.
    w = std::max(w, screen.TextWidth(" ...") + 2);
  }
  return w;
}

int TLinkEdit::Frame() const {
  // This inset is taken once from the right and bottom when the button is placed, so the 3-D value
  // covers both sides of the frame; FrameSide gives the width of one side.
  if (ctl3d_ && border_) return 4;
  return border_ ? 1 : 0;
}

int TLinkEdit::FrameSide() const {
  if (ctl3d_ && border_) return 2;
  return border_ ? 1 : 0;
}

ui::Size TLinkEdit::ClientSize() const {
  const int sides = 2 * FrameSide();
  // Bounds smaller than the frame give an empty client area instead of a negative size.
  return {std::max(0, bounds_.Width() - sides), std::max(0, bounds_.Height() - sides)};
}

ui::Rect TLinkEdit::EditRect() const {
  const ui::Size c = ClientSize();
  const int button = button_.Visible() ? button_.BoundsRect().Width() : 0;
  // A box 121 by 21 with 3-D look, border and a 17 wide button has a client of 117 by 17, so the
  // editing rectangle is 98 by 18.
  return {0, 0, c.width - button - 2, c.height + 1};
}

void TLinkEdit::Resize() {
  // The metrics need a platform. Without one the bounds and the button stay as they are, but the
  // change is still reported.
  if (ui::HasPlatform()) {
    if (ctl3d_ || border_) bounds_.bottom = bounds_.top + PreferredHeight();
    const int w = ButtonWidth();
    const int f = Frame();
    // The newer systems' placing: inside the frame, as high as the client;
    // one pixel narrower without any frame.
    const int width = w - (!ctl3d_ && !border_ ? 1 : 0);
    // For a width of 121, a button of 17 and a frame of 4, the button spans 100 to 117, ending at
    // the client's right edge.
    const int left = bounds_.Width() - w - f;
    button_.SetBounds({left, 0, left + width, bounds_.Height() - f});
  }
  PlaceLabel();
  Changed();
}

void TLinkEdit::PlaceLabel() {
  TLinkLabel* label = link_.Label();
  if (!label || !ui::HasPlatform()) return;
  label->SetBounds(
      PlaceLinkLabel(*label, ui::Platform().ScreenCanvas(), bounds_, label_pos_, spacing_));
}

void TLinkEdit::Enter() {
  focused_ = true;
  color_ = focus_color_;
  if (auto_select_ && OnSelectAll) OnSelectAll();
  // Enter and Leave must alternate: a second Enter would save the temporary left alignment over
  // the real one. Left alignment also makes PaintsItself false, which leaves the text to the edit
  // control while it is edited.
  saved_alignment_ = alignment_;
  alignment_ = ui::TextAlignment::Left;
  Changed();
}

void TLinkEdit::Leave() {
  focused_ = false;
  color_ = no_focus_color_;
  alignment_ = saved_alignment_;
  Changed();
}

void TLinkEdit::FirstErase() {
  if (!pending_color_) return;
  // Cleared before the focus test, so a box that cannot take the focus at this moment keeps its
  // colour until Enter or Leave sets it.
  pending_color_ = false;
  if (!CanFocus()) return;
  color_ = focused_ ? focus_color_ : no_focus_color_;
  Changed();
}

bool TLinkEdit::PaintsItself() const {
  return alignment_ != ui::TextAlignment::Left && password_char_ == 0;
}

int TLinkEdit::TextX(ui::TextAlignment alignment, const ui::Rect& r, int width) {
  switch (alignment) {
    case ui::TextAlignment::Left:
      return r.left;
    case ui::TextAlignment::Right:
      // In a rectangle from 0 to 100, text 30 wide starts at 69 here and at 35 when centred. Text
      // 120 wide starts at -21, so its end stays visible and its beginning is clipped.
      return r.right - width - 1;
    case ui::TextAlignment::Center:
      return (r.left + r.right - width) / 2;
  }
  return r.left;
}

void TLinkEdit::Paint(ui::Canvas& canvas) const {
  const ui::Size c = ClientSize();
  ui::Rect r{0, 0, c.width, c.height};
  if (border_ && !ctl3d_) {
    DrawFrame(canvas, r, color_);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  // The button's strip is left out, so neither the fill nor the text reaches it.
  if (button_.Visible()) r.right -= button_.BoundsRect().Width();
  canvas.SetBrushColor(color_);
  canvas.FillRect(r);
  canvas.SetFont(font_);
  canvas.SetTextColor(enabled_ ? font_.color : ui::clGrayText);
  canvas.SetTextBackground(color_, true);
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  // The caller's clip is kept and put back after the text is drawn.
  const std::optional<ui::Rect> saved = canvas.GetClip();
  canvas.SetClip(r);
  canvas.TextOut(TextX(alignment_, r, canvas.TextWidth(text_)), border_ ? 1 : 0, text_);
  canvas.SetClip(saved);
}

TLinkEditKey TLinkEdit::KeyDown(TEditKey key, bool alt) const {
  switch (key) {
    case TEditKey::Down:
      // Alt+Down stands for a button click only while the button is shown and enabled; otherwise
      // it is an ordinary Down. The method just returns the verdict and changes nothing.
      if (alt && button_.Visible() && button_.Enabled()) return TLinkEditKey::kButtonClick;
      return TLinkEditKey::kDefault;
    case TEditKey::Escape:
      return TLinkEditKey::kOfferCancel;
    case TEditKey::Enter:
      return TLinkEditKey::kClickDefaults;
    case TEditKey::Other:
      break;
  }
  return TLinkEditKey::kDefault;
}

void TLinkEdit::ButtonClick() {
  // The focus is requested first, so the click handler runs after the host has been asked for it.
  SetFocus();
  if (OnButtonClick) OnButtonClick();
}

bool TLinkEdit::ButtonMouseDown() {
  if (!button_.Enabled()) return false;
  if (CanFocus()) SetFocus();
  return true;
}

bool TLinkEdit::HitTest(int x) const {
  const ui::Rect& b = button_.BoundsRect();
  // The right edge is exclusive: a disabled button from 100 to 117 refuses columns 100 to 116 and
  // lets 99 and 117 through.
  return button_.Enabled() || !button_.Visible() || x < b.left || x >= b.right;
}

}  // namespace velor::navi
