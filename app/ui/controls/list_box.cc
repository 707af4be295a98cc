#include "ui/controls/list_box.h"

#include <algorithm>

namespace velor::navi {

void TOwnerDrawListBox::Invalidate() {
  if (OnInvalidate) OnInvalidate();
}

int TOwnerDrawListBox::AddObject(std::string_view text, void* object) {
  items_.push_back({std::string(text), object, false});
  Invalidate();
  return Count() - 1;
}

void TOwnerDrawListBox::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  if (item_index_ == index)
    item_index_ = -1;
  else if (item_index_ > index)
    --item_index_;
  if (anchor_ >= Count()) anchor_ = -1;
  SetTopIndex(top_index_);
  Invalidate();
}

void TOwnerDrawListBox::Clear() {
  items_.clear();
  item_index_ = -1;
  anchor_ = -1;
  top_index_ = 0;
  Invalidate();
}

void TOwnerDrawListBox::SetMultiSelect(bool on) {
  multi_select_ = on;
  for (Entry& e : items_) e.selected = false;
  if (!on && item_index_ >= 0) items_[item_index_].selected = true;
  Invalidate();
}

void TOwnerDrawListBox::SelectOnly(int index) {
  for (int i = 0; i < Count(); ++i) items_[i].selected = i == index;
}

void TOwnerDrawListBox::SetItemIndex(int index) {
  if (index < -1 || index >= Count()) return;
  item_index_ = index;
  anchor_ = index;
  SelectOnly(index);
  ScrollIntoView(index);
  Invalidate();
}

void TOwnerDrawListBox::SetSelected(int index, bool on) {
  if (index < 0 || index >= Count()) return;
  if (!multi_select_) {
    SetItemIndex(on ? index : (item_index_ == index ? -1 : item_index_));
    return;
  }
  items_[index].selected = on;
  Invalidate();
}

int TOwnerDrawListBox::SelCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const Entry& e) { return e.selected; }));
}

void TOwnerDrawListBox::SetItemHeight(int h) {
  item_height_ = std::max(1, h);
  SetTopIndex(top_index_);
  Invalidate();
}

void TOwnerDrawListBox::SetClientSize(ui::Size size) {
  client_ = size;
  SetTopIndex(top_index_);
  SetScrollX(scroll_x_);
  Invalidate();
}

int TOwnerDrawListBox::VisibleRows() const {
  return std::max(1, client_.height / item_height_);
}

void TOwnerDrawListBox::SetTopIndex(int index) {
  const int top = std::clamp(index, 0, std::max(0, Count() - VisibleRows()));
  if (top == top_index_) return;
  top_index_ = top;
  Invalidate();
}

int TOwnerDrawListBox::ItemAt(int y) const {
  if (y < 0) return -1;
  const int index = top_index_ + y / item_height_;
  return index < Count() ? index : -1;
}

ui::Rect TOwnerDrawListBox::ItemRect(int index) const {
  const int top = (index - top_index_) * item_height_;
  const int width = std::max(client_.width, extent_);
  return {-scroll_x_, top, width - scroll_x_, top + item_height_};
}

void TOwnerDrawListBox::SetHorizontalExtent(int extent) {
  extent_ = std::max(0, extent);
  SetScrollX(scroll_x_);
}

void TOwnerDrawListBox::SetScrollX(int x) {
  const int limit = std::max(0, extent_ - client_.width);
  const int clamped = std::clamp(x, 0, limit);
  if (clamped == scroll_x_) return;
  scroll_x_ = clamped;
  Invalidate();
}

void TOwnerDrawListBox::SetColor(ui::Color c) {
  color_ = c;
  Invalidate();
}

void TOwnerDrawListBox::SetFont(const ui::Font& font) {
  font_ = font;
  Invalidate();
}

void TOwnerDrawListBox::SetFocused(bool on) {
  focused_ = on;
  Invalidate();
}

void TOwnerDrawListBox::SetEnabled(bool on) {
  enabled_ = on;
  Invalidate();
}

void TOwnerDrawListBox::ScrollIntoView(int index) {
  if (index < 0) return;
  if (index < top_index_)
    SetTopIndex(index);
  else if (index >= top_index_ + VisibleRows())
    SetTopIndex(index - VisibleRows() + 1);
}

void TOwnerDrawListBox::MoveTo(int index, bool shift, bool ctrl) {
  if (Count() == 0) return;
  index = std::clamp(index, 0, Count() - 1);
  const int before = item_index_;
  std::vector<bool> selection;
  if (multi_select_)
    for (const Entry& e : items_) selection.push_back(e.selected);
  item_index_ = index;
  if (!multi_select_) {
    SelectOnly(index);
    anchor_ = index;
  } else if (shift) {
    if (anchor_ < 0) anchor_ = index;
    const int lo = std::min(anchor_, index);
    const int hi = std::max(anchor_, index);
    for (int i = 0; i < Count(); ++i) items_[i].selected = i >= lo && i <= hi;
  } else if (!ctrl) {
    SelectOnly(index);
    anchor_ = index;
  }
  ScrollIntoView(index);
  Invalidate();
  bool changed = item_index_ != before;
  for (std::size_t i = 0; !changed && i < selection.size(); ++i)
    changed = selection[i] != items_[i].selected;
  if (changed && OnClick) OnClick();
}

bool TOwnerDrawListBox::KeyDown(TListKey key, bool shift, bool ctrl) {
  if (!enabled_ || Count() == 0) return false;
  const int at = item_index_ < 0 ? 0 : item_index_;
  const int page = std::max(1, VisibleRows() - 1);
  switch (key) {
    case TListKey::Up:
    case TListKey::Left:
      MoveTo(item_index_ < 0 ? 0 : at - 1, shift, ctrl);
      return true;
    case TListKey::Down:
    case TListKey::Right:
      MoveTo(item_index_ < 0 ? 0 : at + 1, shift, ctrl);
      return true;
    case TListKey::PageUp:
      MoveTo(at - page, shift, ctrl);
      return true;
    case TListKey::PageDown:
      MoveTo(at + page, shift, ctrl);
      return true;
    case TListKey::Home:
      MoveTo(0, shift, ctrl);
      return true;
    case TListKey::End:
      MoveTo(Count() - 1, shift, ctrl);
      return true;
    case TListKey::Space:
      if (!multi_select_ || item_index_ < 0) return false;
      items_[item_index_].selected = ctrl ? !items_[item_index_].selected : true;
      anchor_ = item_index_;
      Invalidate();
      if (OnClick) OnClick();
      return true;
  }
  return false;
}

void TOwnerDrawListBox::Click(int x, int y, bool shift, bool ctrl) {
  if (!enabled_ || x < 0 || x >= client_.width) return;
  const int index = ItemAt(y);
  if (index < 0) return;
  if (multi_select_ && ctrl && !shift) {
    item_index_ = index;
    anchor_ = index;
    items_[index].selected = !items_[index].selected;
    Invalidate();
    if (OnClick) OnClick();
    return;
  }
  MoveTo(index, shift, ctrl);
}

void TOwnerDrawListBox::DoubleClick(int x, int y) {
  if (!enabled_ || ItemAt(y) < 0 || x < 0 || x >= client_.width) return;
  if (OnDblClick) OnDblClick();
}

void TOwnerDrawListBox::PrepareItem(ui::Canvas& canvas, int, unsigned state) const {
  const bool selected = state & kOdsSelected;
  canvas.SetBrushColor(selected ? ui::clHighlight : color_);
  canvas.SetTextColor(selected ? ui::clHighlightText : font_.color);
}

void TOwnerDrawListBox::Paint(ui::Canvas& canvas) {
  canvas.SetFont(font_);
  canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  const int last = std::min(Count(), top_index_ + VisibleRows() + 1);
  int bottom = 0;
  for (int i = top_index_; i < last; ++i) {
    const ui::Rect r = ItemRect(i);
    unsigned state = items_[i].selected ? kOdsSelected : 0;
    if (focused_ && i == item_index_) state |= kOdsFocus;
    canvas.SetFont(font_);
    PrepareItem(canvas, i, state);
    canvas.SetTextBackground(canvas.GetBrushColor(), false);
    if (OnDrawItem) {
      OnDrawItem(canvas, i, r, state);
    } else {
      canvas.FillRect(r);
      canvas.TextOut(r.left + 2, r.top, items_[i].text);
    }
    bottom = r.bottom;
  }
  if (bottom < client_.height) {
    canvas.SetBrushColor(color_);
    canvas.FillRect({0, bottom, client_.width, client_.height});
  }
}

}  // namespace velor::navi
