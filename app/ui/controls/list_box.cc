/*
 * Keeps a list of text rows with one selection, scrolls it both ways and paints it, by itself or
 * through a draw callback. Keys and clicks end in MoveTo, which selects, scrolls the row into view
 * and raises OnClick. Scroll positions pass through SetTopIndex and SetScrollX, whose clamping
 * depends on the item count, row height, client size and extent, so changes that can shrink their
 * range run them again.
 */
#include "ui/controls/list_box.h"

#include <algorithm>

namespace velor::navi {

void TOwnerDrawListBox::Invalidate() {
  if (OnInvalidate) OnInvalidate();
}

int TOwnerDrawListBox::AddObject(std::string_view text, void* object) {
  items_.push_back({std::string(text), object});
  Invalidate();
  return Count() - 1;
}

void TOwnerDrawListBox::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // The selection stays on the same item: deleting row 2 while row 4 is selected leaves 3
  // selected. Deleting the selected row clears the selection without raising OnClick.
  if (item_index_ == index)
    item_index_ = -1;
  else if (item_index_ > index)
    --item_index_;
  SetTopIndex(top_index_);
  Invalidate();
}

void TOwnerDrawListBox::Clear() {
  items_.clear();
  item_index_ = -1;
  top_index_ = 0;
  Invalidate();
}

void TOwnerDrawListBox::SetItemIndex(int index) {
  // Passing -1 clears the selection and leaves the scroll position alone. Unlike MoveTo, this does
  // not raise OnClick.
  if (index < -1 || index >= Count()) return;
  item_index_ = index;
  ScrollIntoView(index);
  Invalidate();
}

void TOwnerDrawListBox::SetItemHeight(int h) {
  // At least 1, because VisibleRows and ItemAt divide by it.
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
  // Counts whole rows: a height of 100 with rows of 16 gives 6. The minimum of 1 keeps scrolling
  // and paging working in a tiny client area.
  return std::max(1, client_.height / item_height_);
}

void TOwnerDrawListBox::SetTopIndex(int index) {
  // With 20 items and 6 visible rows the top stops at 14; a list that fits stays at 0.
  const int top = std::clamp(index, 0, std::max(0, Count() - VisibleRows()));
  if (top == top_index_) return;
  top_index_ = top;
  Invalidate();
}

int TOwnerDrawListBox::ItemAt(int y) const {
  // Tested before dividing, since -5 / 16 truncates to 0 and would hit the top row.
  if (y < 0) return -1;
  const int index = top_index_ + y / item_height_;
  return index < Count() ? index : -1;
}

ui::Rect TOwnerDrawListBox::ItemRect(int index) const {
  const int top = (index - top_index_) * item_height_;
  const int width = std::max(client_.width, extent_);
  // With client width 200, extent 300 and scroll 50, a row spans -50 to 250.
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

void TOwnerDrawListBox::SetFont(const ui::Font& font) {
  font_ = font;
  Invalidate();
}

void TOwnerDrawListBox::SetFocused(bool on) {
  focused_ = on;
  Invalidate();
}

void TOwnerDrawListBox::ScrollIntoView(int index) {
  if (index < 0) return;
  if (index < top_index_)
    SetTopIndex(index);
  else if (index >= top_index_ + VisibleRows())
    SetTopIndex(index - VisibleRows() + 1);
}

void TOwnerDrawListBox::MoveTo(int index) {
  if (Count() == 0) return;
  // Clamping here lets KeyDown pass targets beyond either end.
  index = std::clamp(index, 0, Count() - 1);
  const bool changed = index != item_index_;
  item_index_ = index;
  ScrollIntoView(index);
  Invalidate();
  if (changed && OnClick) OnClick();
}

bool TOwnerDrawListBox::KeyDown(TListKey key) {
  if (Count() == 0) return false;
  const int at = item_index_ < 0 ? 0 : item_index_;
  // One row less than a full page, so a row of the old page stays in view.
  const int page = std::max(1, VisibleRows() - 1);
  switch (key) {
    case TListKey::Up:
    case TListKey::Left:
      // Without a selection, an arrow key selects the first row instead of stepping.
      MoveTo(item_index_ < 0 ? 0 : at - 1);
      return true;
    case TListKey::Down:
    case TListKey::Right:
      MoveTo(item_index_ < 0 ? 0 : at + 1);
      return true;
    case TListKey::PageUp:
      MoveTo(at - page);
      return true;
    case TListKey::PageDown:
      MoveTo(at + page);
      return true;
    case TListKey::Home:
      MoveTo(0);
      return true;
    case TListKey::End:
      MoveTo(Count() - 1);
      return true;
  }
  return false;
}

void TOwnerDrawListBox::Click(int x, int y) {
  if (x < 0 || x >= client_.width) return;
  const int index = ItemAt(y);
  if (index < 0) return;
  MoveTo(index);
}

void TOwnerDrawListBox::DoubleClick(int x, int y) {
  if (ItemAt(y) < 0 || x < 0 || x >= client_.width) return;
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
  // One extra row covers a partly visible one at the bottom.
  const int last = std::min(Count(), top_index_ + VisibleRows() + 1);
  int bottom = 0;
  for (int i = top_index_; i < last; ++i) {
    const ui::Rect r = ItemRect(i);
    unsigned state = i == item_index_ ? kOdsSelected : 0;
    if (focused_ && i == item_index_) state |= kOdsFocus;
    // Set again for each row, because a draw callback may have left another font.
    canvas.SetFont(font_);
    PrepareItem(canvas, i, state);
    // Reads back the brush that PrepareItem has just set, so the text background matches the row.
    canvas.SetTextBackground(canvas.GetBrushColor(), false);
    if (OnDrawItem) {
      OnDrawItem(canvas, i, r, state);
    } else {
      canvas.FillRect(r);
      canvas.TextOut(r.left + 2, r.top, items_[i].text);
    }
    bottom = r.bottom;
  }
  // Fills the space below the last row; for an empty list that is the whole client area.
  if (bottom < client_.height) {
    canvas.SetBrushColor(color_);
    canvas.FillRect({0, bottom, client_.width, client_.height});
  }
}

}  // namespace velor::navi
