/*
 * Tracks the width of the widest item and turns it into the horizontal scroll extent lazily, at
 * the next paint. AddObject, Delete, Clear and SetFont update widest_ and raise extent_dirty_;
 * Paint lowers the flag and sets the extent. A linked caption label is placed again after a change
 * of bounds, label position or spacing.
 */
#include "ui/controls/list_box_ex.h"

#include <algorithm>

#include "ui/platform.h"

namespace velor::navi {

TListBoxEx::TListBoxEx(TLabelOwner* owner) : link_(owner, this) {
  link_.place = [this] { PlaceLabel(); };
}

TListBoxEx::~TListBoxEx() {
  // Told here because link_ still exists: members are destroyed only after this body has run.
  if (TLinkLabel* label = link_.Label()) label->Notification(this);
}

void TListBoxEx::SetUseHScroll(bool on) {
  use_hscroll_ = on;
  Invalidate();
}

void TListBoxEx::SetUnselectColor(ui::Color c) {
  unselect_color_ = c;
  Invalidate();
}

void TListBoxEx::SetName(std::string name) {
  // Copied first, since the next line moves the string away.
  name_ = name;
  link_.SetControlName(std::move(name));
}

void TListBoxEx::SetParent(const void* parent) {
  link_.SetParent(parent);
}

void TListBoxEx::SetLabelPos(TLinkLabelPos pos) {
  label_pos_ = pos;
  PlaceLabel();
}

void TListBoxEx::SetLabelSpacing(int spacing) {
  label_spacing_ = spacing;
  PlaceLabel();
}

void TListBoxEx::SetLabelCaption(std::string_view caption) {
  link_.SetCaption(caption);
}

void TListBoxEx::SetBounds(const ui::Rect& bounds) {
  bounds_ = bounds;
  PlaceLabel();
}

void TListBoxEx::PlaceLabel() {
  TLinkLabel* label = link_.Label();
  if (!label || !ui::HasPlatform()) return;
  label->SetBounds(PlaceLinkLabel(*label, ui::Platform().ScreenCanvas(), bounds_, label_pos_,
                                  label_spacing_));
}

int TListBoxEx::ItemWidth(int index) const {
  if (OnGetItemWidth) return OnGetItemWidth(index);
  ui::Canvas& canvas = ui::Platform().ScreenCanvas();
  canvas.SetFont(Font());
  return canvas.TextWidth(OnGetText ? OnGetText(index) : Item(index));
}

void TListBoxEx::MeasureAll() {
  // Starting from -1 makes an empty list count as narrower than the client, so its next paint sets
  // the extent to 0.
  widest_ = -1;
  if (use_hscroll_)
    for (int i = 0; i < Count(); ++i) widest_ = std::max(widest_, ItemWidth(i));
  extent_dirty_ = true;
  Invalidate();
}

int TListBoxEx::AddObject(std::string_view text, void* object) {
  const int index = TOwnerDrawListBox::AddObject(text, object);
  if (use_hscroll_) {
    const int w = ItemWidth(index);
    if (w > widest_) {
      widest_ = w;
      extent_dirty_ = true;
      Invalidate();
    }
  }
  return index;
}

void TListBoxEx::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Measured before the base removes the item, because afterwards the index names another one.
  // Deleting one of two equally wide items also measures all again.
  const bool widest = use_hscroll_ && ItemWidth(index) == widest_;
  TOwnerDrawListBox::Delete(index);
  if (widest) MeasureAll();
}

void TListBoxEx::Clear() {
  TOwnerDrawListBox::Clear();
  MeasureAll();
}

void TListBoxEx::SetFont(const ui::Font& font) {
  TOwnerDrawListBox::SetFont(font);
  if (ui::HasPlatform()) {
    ui::Canvas& canvas = ui::Platform().ScreenCanvas();
    canvas.SetFont(font);
    const ui::TextMetrics& tm = canvas.Metrics().tm;
    SetItemHeight(tm.height + tm.external_leading);
  }
  MeasureAll();
}

void TListBoxEx::Paint(ui::Canvas& canvas) {
  TOwnerDrawListBox::Paint(canvas);
  if (!use_hscroll_ || !extent_dirty_) return;
  extent_dirty_ = false;
  // With a client width of 120, a widest item of 119 gives extent 0 and one of 120 gives 124,
  // which brings up the scroll bar.
  SetHorizontalExtent(widest_ < ClientSize().width ? 0 : widest_ + 4);
}

void TListBoxEx::PrepareItem(ui::Canvas& canvas, int, unsigned state) const {
  canvas.SetBrushColor(Color());
  canvas.SetTextColor(Font().color);
  if (state & kOdsSelected) {
    canvas.SetBrushColor(Focused() ? ui::clHighlight : unselect_color_);
    canvas.SetTextColor(ui::clHighlightText);
  }
}

}  // namespace velor::navi
