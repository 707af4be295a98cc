// The page's state, filling, moves and painting. Input is in
// objpage_input.cc, printing in objpage_print.cc.
#include "ui/objpage/objpage.h"

#include <algorithm>
#include <climits>

#include "ui/platform.h"
#include "ui/xguard.h"

namespace velor::navi {

namespace {

// Rows below the page's end keep a place no further than kMaxRowCoordinate
// beyond it (rows are placed from the content top down), so that a row's
// top plus its height, and what its item draws there, stay within int.
int ClampToRowCoordinate(std::int64_t v) {
  // The clamp runs in 64 bits before the cast, since narrowing an out-of-range sum first would
  // already have lost its value.
  return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxRowCoordinate, kMaxRowCoordinate));
}

}  // namespace

TObjectPage::TObjectPage() {
  // The callback captures this page, so the timer must not outlive it; the deleted copy operations
  // keep the captured address valid.
  timer_ = ui::Platform().CreateTimer([this] { TimerTick(); });
  timer_->SetInterval(timer_delay_);
}

TObjectPage::~TObjectPage() {
  // The timer goes first, so that no tick can reach the page while its marks and rows are being
  // torn down.
  timer_.reset();
  active_ = false;
  marks_.clear();
  rows_.clear();
}

// --- operations ------------------------------------------------------------

void TObjectPage::Run(const std::function<void()>& op) {
  // A nested call returns without running `op` and without an error, so a caller that needs a
  // result must start from a default that also fits a dropped operation.
  if (busy_) return;
  busy_ = true;
  try {
    op();
    // Reshape raises this flag when the content rectangle changes during `op`. The flag is cleared
    // before the refill because the refill may call the source, and a further change then asks for
    // another turn.
    while (refill_pending_) {
      refill_pending_ = false;
      if (active_) DoInvalidate();
    }
    // The operations insert and erase rows without setting every Top, so the rows are laid out
    // here. UpdateScrollBar may refill or call the host, hence the second settling after it.
    Settle(false);
    UpdateScrollBar(true);
    Settle(false);
  } catch (...) {
    // After an exception the pending refill is dropped, because it would call the same source
    // again. The rows gathered so far are laid out, and Finish clears busy_ before the exception
    // passes on; otherwise later operations would all be dropped.
    refill_pending_ = false;
    Settle(true);
    Finish();
    throw;
  }
  Finish();
}

void TObjectPage::Finish() {
  // busy_ goes off before the callbacks, so a host that paints straight from OnRepaint is served
  // instead of being put off again. paint_pending_ is likewise cleared before the call, so the
  // nested paint's own Finish does not ask once more.
  busy_ = false;
  if (paint_pending_) {
    paint_pending_ = false;
    if (OnRepaint) OnRepaint();
  }
  if (source_ && OnReadFailure)
    if (std::optional<std::string> failure = source_->TakeReadFailure()) OnReadFailure(*failure);
}

template <class Change>
void TObjectPage::Reshape(Change&& change) {
  // The content rectangle is compared before and after the change, so a setter that leaves it
  // alone costs no source calls. Unlike Run, a change made while busy is not lost: the new value
  // is stored at once and the refill is left to Run's loop.
  const ui::Rect before = ContentRect();
  change();
  if (ContentRect() == before) return;
  if (OnLayout) OnLayout();
  if (busy_) {
    refill_pending_ = true;
    return;
  }
  Run([&] {
    if (active_) DoInvalidate();
  });
}

void TObjectPage::LayoutRows() {
  // The running top is summed in 64 bits and clamped for each row separately, so one far-off row
  // does not distort the sum used for the next.
  std::int64_t top = ContentRect().top;
  for (TObjectPageListItem& row : rows_) {
    row.Top = ClampToRowCoordinate(top);
    top += row.Height;
  }
}

void TObjectPage::Settle(bool failed) {
  LayoutRows();
  // With no rows, an index of 0 or more becomes kNoRow, but kNoRowYet stays, so a later paint can
  // still select the first row. With rows, an index past the end is kept after a success, for
  // DoPaint to pull back to the last row; after a failure it becomes kNoRow.
  if (rows_.empty() ? selected_ >= 0 : (failed && !IsRow(selected_))) selected_ = kNoRow;
}

void TObjectPage::RequestRepaint() {
  if (busy_) {
    paint_pending_ = true;
  } else if (OnRepaint) {
    OnRepaint();
  }
}

// --- public entries ----------------------------------------------------------

void TObjectPage::SetActive(bool value) {
  Run([&] { DoSetActive(value); });
}
void TObjectPage::FillFrom(const TObjectPageItem* item) {
  // The position is taken before DoFillFrom clears the rows, so `item` may be the item of a row on
  // this page.
  Run([&] { DoFillFrom(item ? std::optional(item->Position()) : std::nullopt); });
}
void TObjectPage::GotoItem(const TObjectPageItem* item) {
  Run([&] { DoGotoItem(item); });
}
void TObjectPage::SelectRow(int index) {
  Run([&] { DoSelectRow(index); });
}
void TObjectPage::SelectFirstRow() {
  Run([&] { DoSelectFirstRow(); });
}
void TObjectPage::SelectLastRow() {
  Run([&] { DoSelectLastRow(); });
}
void TObjectPage::LineDown(bool select) {
  Run([&] { DoLineDown(select); });
}
void TObjectPage::LineUp(bool select) {
  Run([&] { DoLineUp(select); });
}
void TObjectPage::PageDown(bool select) {
  Run([&] { DoPageDown(select); });
}
void TObjectPage::PageUp(bool select) {
  Run([&] { DoPageUp(select); });
}
void TObjectPage::Invalidate() {
  Run([&] { DoInvalidate(); });
}
int TObjectPage::ToggleMark(const TObjectPageItem* item, bool select) {
  // Stays -1 when Run drops the call because another operation is running; the mark is then
  // unchanged.
  int rank = -1;
  Run([&] { rank = DoToggleMark(item, select); });
  return rank;
}
void TObjectPage::Paint(ui::Canvas& canvas) {
  if (busy_) {
    paint_pending_ = true;
    return;
  }
  Run([&] { DoPaint(canvas); });
}

void TObjectPage::SetClientSize(ui::Size size) {
  Reshape([&] { size_ = size; });
}
void TObjectPage::SetAlignedChildren(std::vector<AlignedChild> children) {
  Reshape([&] { children_ = std::move(children); });
}
void TObjectPage::SetBevelInner(TPanelBevel bevel) {
  Reshape([&] { bevel_inner_ = bevel; });
}
void TObjectPage::SetBevelOuter(TPanelBevel bevel) {
  Reshape([&] { bevel_outer_ = bevel; });
}
void TObjectPage::SetBevelWidth(int width) {
  Reshape([&] { bevel_width_ = std::max(width, 1); });
}
void TObjectPage::SetBorderWidth(int width) {
  Reshape([&] { border_width_ = std::max(width, 0); });
}
void TObjectPage::SetBorderStyle(TBorderStyle style) {
  if (style == border_style_) return;
  Reshape([&] { border_style_ = style; });
  // Reshape calls OnLayout only when the content rectangle changes, and with BorderWidth 0 a new
  // style does not change it. This call makes sure the host hears of the style in that case too.
  if (OnLayout) OnLayout();
}

void TObjectPage::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // Rows are painted with a focus flag, so a change of focus alters their look though neither the
  // rows nor the selection change.
  RequestRepaint();
}

ui::Canvas& TObjectPage::Canvas() {
  return paint_canvas_ ? *paint_canvas_ : ui::Platform().ScreenCanvas();
}

// --- geometry ----------------------------------------------------------------

TObjectPage::Layout TObjectPage::ComputeLayout() const {
  Layout out;
  ui::Rect area = ClientRect();
  // An inset wider than the client stops at its far edge, so that no
  // width, however large, takes a coordinate out of int.
  auto inset = [](int& low, int& high, std::int64_t by) {
    // Once the edges have crossed, the span counts as 0 and later insets move nothing. Edges 0 and
    // 10 inset by 25 become 10 and 0, and the next inset leaves them there.
    const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(high) - low, 0);
    by = std::min(by, span);
    low = static_cast<int>(low + by);
    high = static_cast<int>(high - by);
  };
  // Counts the bevels that are present. With the defaults, one bevel of width 1, a client of 400 x
  // 300 gives left 1 and right 399, while top and bottom stay 0 and 300.
  const int bevels = (bevel_inner_ != TPanelBevel::bvNone) + (bevel_outer_ != TPanelBevel::bvNone);
  inset(area.left, area.right, static_cast<std::int64_t>(bevels) * bevel_width_);
  if (border_style_ != TBorderStyle::bsNone) {
    inset(area.left, area.right, border_width_);
    inset(area.top, area.bottom, border_width_);
  }
  out.children.resize(children_.size());
  // Each pass takes the children of one alignment in their given order and cuts their strip off
  // `area`, so the order of the calls below decides who gets the corners. Results go to the
  // child's own index, which keeps them parallel to children_.
  auto place = [&](TAlign align) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const AlignedChild& c = children_[i];
      if (c.align != align) continue;
      ui::Rect& r = out.children[i];
      switch (align) {
        case TAlign::alTop:
          r = {area.left, area.top, area.right, area.top + c.size.height};
          area.top += c.size.height;
          break;
        case TAlign::alBottom:
          r = {area.left, area.bottom - c.size.height, area.right, area.bottom};
          area.bottom -= c.size.height;
          break;
        case TAlign::alLeft:
          r = {area.left, area.top, area.left + c.size.width, area.bottom};
          area.left += c.size.width;
          break;
        case TAlign::alRight:
          r = {area.right - c.size.width, area.top, area.right, area.bottom};
          area.right -= c.size.width;
          break;
        case TAlign::alNone:
        case TAlign::alClient:
          break;
      }
    }
  };
  place(TAlign::alTop);
  place(TAlign::alBottom);
  place(TAlign::alLeft);
  // The bar is cut off before the right-aligned children, so it takes the outermost strip. With
  // `area` ending at 399 and a bar 16 wide, the bar spans 383 to 399 and the next right child ends
  // at 383.
  if (scroll_.Visible) {
    const int w = ui::Platform().SystemMetric(ui::SM_CXHTHUMB);
    out.bar = {area.right - w, area.top, area.right, area.bottom};
    area.right -= w;
  }
  place(TAlign::alRight);
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].align == TAlign::alClient) out.children[i] = area;
  out.content = area;
  return out;
}

ui::Rect TObjectPage::ContentRect() const { return ComputeLayout().content; }
std::vector<ui::Rect> TObjectPage::AlignedChildBounds() const { return ComputeLayout().children; }
ui::Rect TObjectPage::ScrollBarBounds() const { return ComputeLayout().bar; }

ui::Rect TObjectPage::RowRect(int index) const {
  const TObjectPageListItem& row = rows_[static_cast<std::size_t>(index)];
  ui::Rect r = ContentRect();
  r.top = row.Top;
  r.bottom = ClampToRowCoordinate(RowBottom(row));
  return r;
}

// --- rows --------------------------------------------------------------------

TObjectPageItem* TObjectPage::Selected() const {
  return IsRow(selected_) ? rows_[static_cast<std::size_t>(selected_)].Item.get() : nullptr;
}

int TObjectPage::RowAt(int y) const {
  for (int i = 0; i < VisibleCount(); ++i) {
    const TObjectPageListItem& row = rows_[static_cast<std::size_t>(i)];
    // Both edges count as inside, so on a shared edge the upper row wins: with rows at 0 to 20 and
    // 20 to 40, y = 20 gives row 0.
    if (row.Top <= y && y <= RowBottom(row)) return i;
  }
  return -1;
}

int TObjectPage::RowOfPosition(int position) const {
  for (int i = 0; i < VisibleCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].Item->Position() == position) return i;
  return -1;
}

void TObjectPage::DoSetActive(bool value) {
  if (value == active_) return;
  // The flag changes before DoInvalidate runs. DoFillFrom without a source calls back into this
  // method, and the early returns on an unchanged or inactive page end that recursion.
  active_ = value;
  marks_.clear();
  if (!value) rows_.clear();
  DoInvalidate();
}

void TObjectPage::DoFillFrom(std::optional<int> position) {
  if (!source_) {
    DoSetActive(false);
    return;
  }
  const ui::Rect content = ContentRect();
  const std::int64_t available = static_cast<std::int64_t>(content.bottom) - content.top;
  ui::Canvas& canvas = Canvas();
  // `position` is a plain number rather than an item, because the rows and their items are deleted
  // below. An item that cannot be had leaves the loop unentered and the page empty.
  std::unique_ptr<TObjectPageItem> item = position ? source_->ItemAt(*position) : source_->First();
  canvas.SetFont(font_);
  rows_.clear();

  std::int64_t total = 0;
  while (item) {
    TObjectPageListItem row(*this, canvas, content, std::move(item));
    // The first row is always taken, however tall.
    if (!rows_.empty() && total + row.Height > available) break;
    total += row.Height;
    rows_.push_back(std::move(row));
    item = source_->Next(rows_.back().Item.get());
  }
  // Topping up puts earlier items in front, so the item asked for need not end up in row 0.
  // Callers therefore look its row up with RowOfPosition after a refill.
  if (OptimizeSpace && !rows_.empty()) {
    for (;;) {
      std::unique_ptr<TObjectPageItem> prior = source_->Prior(rows_.front().Item.get());
      if (!prior) break;
      TObjectPageListItem row(*this, canvas, content, std::move(prior));
      if (total + row.Height > available) break;
      total += row.Height;
      rows_.insert(rows_.begin(), std::move(row));
    }
  }
  LayoutRows();
}

void TObjectPage::DoSelectRow(int index) {
  if (index != selected_) {
    // The old row is repainted without its highlight while selected_ still names it; PaintRow
    // takes the highlight from its argument, not from selected_.
    if (IsRow(selected_)) PaintRow(selected_, false);
    selected_ = index;
    if (IsRow(index)) {
      PaintRow(index, true);
      if (OnChange) OnChange(*this, Selected());
    }
  }
  // This runs even when the index did not change, because after a refill the same index may show
  // another item, and the bar has to follow it.
  if (scroll_.Visible && source_ && Selected()) {
    const int index_in_source = source_->IndexOf(Selected());
    if (index_in_source != -1) {
      // The upper bound is raised to Min where Max lies below it, because std::clamp requires its
      // bounds in order.
      const int at = std::clamp(index_in_source, scroll_.Min, std::max(scroll_.Min, scroll_.Max));
      if (at != scroll_.Position) {
        scroll_.Position = at;
        if (OnScrollBar) OnScrollBar();
      }
    }
  }
}

void TObjectPage::DoSelectFirstRow() {
  if (!rows_.empty() && selected_ != 0) DoSelectRow(0);
}

void TObjectPage::DoSelectLastRow() {
  const int last = VisibleCount() - 1;
  if (last >= 0 && selected_ != last) DoSelectRow(last);
}

void TObjectPage::Reselect(std::optional<int> position) {
  // Forgetting the index first makes DoSelectRow see a change. After a scroll row 0 may hold a
  // different item, and OnChange would not be raised for it if selected_ were still 0.
  selected_ = kNoRow;
  RequestRepaint();
  if (rows_.empty()) return;
  const int row = position ? RowOfPosition(*position) : -1;
  DoSelectRow(row >= 0 ? row : 0);
}

void TObjectPage::DoGotoItem(const TObjectPageItem* item) {
  if (!item || !active_) return;
  // The position is copied because `item` may belong to a row that DoFillFrom deletes.
  const int position = item->Position();
  int row = RowOfPosition(position);
  if (row < 0) {
    DoFillFrom(position);
    row = RowOfPosition(position);
    if (row < 0) {
      RequestRepaint();
      return;
    }
  }
  // As in Reselect, the index is dropped first, so going to the item already selected raises
  // OnChange again.
  selected_ = kNoRow;
  RequestRepaint();
  DoSelectRow(row);
}

void TObjectPage::DoLineDown(bool select) {
  if (!active_ || rows_.empty()) return;
  const int last = VisibleCount() - 1;
  if (!IsRow(selected_)) {
    DoSelectRow(0);
    return;
  }
  // While the selection is above the last row it just moves down. From the last row on the page
  // scrolls, which needs the height of the item that is to come in.
  if (selected_ < last) {
    DoSelectRow(selected_ + 1);
    return;
  }
  std::unique_ptr<TObjectPageItem> next = source_->Next(rows_.back().Item.get());
  if (!next) return;
  const int position = next->Position();
  ui::Canvas& canvas = Canvas();
  canvas.SetFont(font_);
  const int height = MeasureItem(*next, *this, ContentRect(), canvas);
  next.reset();

  std::int64_t removed = 0;
  // Takes rows off the top until more height is freed than the new item needs. For a new item of
  // 30 under rows of 20, two rows go, 40 in all. If no row is left, the new item itself starts the
  // page.
  do {
    removed += rows_.front().Height;
    rows_.erase(rows_.begin());
  } while (!rows_.empty() && removed <= height);
  DoFillFrom(rows_.empty() ? position : rows_.front().Item->Position());
  // Without `select` the index stays as it is and now names whatever item the refill put there.
  if (select) Reselect(position);
}

void TObjectPage::DoLineUp(bool select) {
  if (!active_ || rows_.empty()) return;
  if (selected_ > 0) {
    // An index past the rows counts as one past the last: index 7 on a page of 5 rows moves to row
    // 4.
    DoSelectRow(std::min(selected_, VisibleCount()) - 1);
    return;
  }
  const ui::Rect content = ContentRect();
  ui::Canvas& canvas = Canvas();
  canvas.SetFont(font_);
  const int last_height = rows_.back().Height;
  std::optional<int> position;
  std::int64_t inserted_height = 0;
  int inserted = 0;
  for (;;) {
    std::unique_ptr<TObjectPageItem> prior = source_->Prior(rows_.front().Item.get());
    if (!prior) break;
    if (!position) position = prior->Position();
    TObjectPageListItem row(*this, canvas, content, std::move(prior));
    // Puts earlier items on top while they fit in the height of the last row, but at least one.
    // With a last row of 40 and earlier items of 20, 15 and 10, two go in (35), as the third would
    // make 45.
    if (inserted > 0 && inserted_height + row.Height > last_height) break;
    inserted_height += row.Height;
    rows_.insert(rows_.begin(), std::move(row));
    ++inserted;
  }
  if (inserted == 0) return;
  rows_.pop_back();
  DoFillFrom(rows_.front().Item->Position());
  // `position` is the item directly above the old top row, so the selection moves by one item even
  // when several were inserted.
  if (select) Reselect(position);
}

void TObjectPage::DoPageUp(bool select) {
  if (!active_ || rows_.empty()) return;
  const ui::Rect content = ContentRect();
  const std::int64_t available = static_cast<std::int64_t>(content.bottom) - content.top;
  const int top_position = rows_.front().Item->Position();
  ui::Canvas& canvas = Canvas();
  canvas.SetFont(font_);
  std::int64_t inserted_height = 0;
  int inserted = 0;
  std::optional<int> taller;  // an earlier item that alone reaches the page's height
  for (;;) {
    std::unique_ptr<TObjectPageItem> prior = source_->Prior(rows_.front().Item.get());
    if (!prior) break;
    TObjectPageListItem row(*this, canvas, content, std::move(prior));
    // Stops before the inserted rows alone fill the page. With 100 pixels and earlier rows of 25,
    // three go in, and the old top row still fits below them as the fourth. `taller` matters only
    // if the very first step stops here.
    if (inserted_height + row.Height >= available) {
      taller = row.Item->Position();
      break;
    }
    inserted_height += row.Height;
    rows_.insert(rows_.begin(), std::move(row));
    ++inserted;
  }
  if (inserted > 0) {
    DoFillFrom(rows_.front().Item->Position());
    // The old top row is selected if it is still on the page, else row 0.
    if (select) Reselect(top_position);
  } else if (taller) {
    DoFillFrom(*taller);
    if (select) RequestRepaint();
  } else {
    // There is nothing earlier to show, so the selection goes to the top row whatever `select`
    // says.
    DoSelectFirstRow();
  }
}

void TObjectPage::DoPageDown(bool select) {
  if (!active_ || rows_.empty()) return;
  std::optional<int> selected;
  if (TObjectPageItem* item = Selected()) selected = item->Position();
  std::unique_ptr<TObjectPageItem> next = source_->Next(rows_.back().Item.get());
  if (!next) {
    DoSelectLastRow();
    return;
  }
  const int position = next->Position();
  next.reset();
  DoFillFrom(position);
  // The item selected before is usually gone from the new page, and row 0 is selected. Near the
  // source's end, topping up may bring it back, and then it stays selected.
  if (select) Reselect(selected);
}

void TObjectPage::DoInvalidate() {
  RequestRepaint();
  if (!active_) return;  // the scroll bar follows at the operation's end
  if (TObjectPageItem* item = Selected()) {
    const int selected = item->Position();
    // Refilling from the old top row may push the selected item off the page, for instance when
    // rows have grown taller. The loop then pages down from the item after the last row until it
    // is found, and settles for the last row at the source's end.
    DoFillFrom(rows_.front().Item->Position());
    for (;;) {
      const int row = RowOfPosition(selected);
      if (row >= 0) {
        DoSelectRow(row);
        break;
      }
      // The refill may have found no item or, without a source, switched the page off;
      // rows_.back() below needs a row.
      if (rows_.empty() || !active_) break;
      std::unique_ptr<TObjectPageItem> next = source_->Next(rows_.back().Item.get());
      if (!next) {
        DoSelectLastRow();
        break;
      }
      const int position = next->Position();
      next.reset();
      DoFillFrom(position);
    }
  } else {
    DoFillFrom(rows_.empty() ? std::nullopt : std::optional(rows_.front().Item->Position()));
    // Drops the old index so that DoSelectFirstRow counts row 0 as newly selected and raises
    // OnChange.
    selected_ = kNoRow;
    DoSelectFirstRow();
  }
}

int TObjectPage::DoToggleMark(const TObjectPageItem* item, bool select) {
  if (!item || !active_) return -1;
  const int position = item->Position();
  int rank = -1;
  bool added = false;
  if (auto it = marks_.find(position); it != marks_.end()) {
    // The rank is counted before the erase, which invalidates the iterator. With marks 3, 7 and 9,
    // toggling 7 returns 1 and leaves 3 and 9.
    rank = static_cast<int>(std::distance(marks_.begin(), it));
    marks_.erase(it);
  } else {
    marks_.insert(position);
    added = true;
  }
  if (OnMarked) OnMarked(*this, item, added);
  const int row = RowOfPosition(position);
  if (row >= 0) {
    if (select) DoSelectRow(row);
    PaintRow(row, select);
  }
  return rank;
}

// --- scroll bar --------------------------------------------------------------

void TObjectPage::UpdateScrollBar(bool refill) {
  // All changes are made on a copy, so the host is told once, and only if something differs. For
  // 200 items and 12 rows, Max becomes 199 and LargeChange 12.
  TObjectPageScroll bar = scroll_;
  bar.Visible = false;
  if (active_ && source_) {
    const int count = source_->Count();
    bar.Visible = count > 0 && !rows_.empty() && VisibleCount() < count;
    if (bar.Visible) {
      bar.Max = count - 1;
      bar.LargeChange = VisibleCount();
    }
  }
  const bool toggled = bar.Visible != scroll_.Visible;
  if (toggled && bar.Visible) {
    // The bar shows where the selection already is.
    if (TObjectPageItem* item = Selected()) {
      const int index = source_->IndexOf(item);
      if (index != -1) bar.Position = index;
    }
  }
  bar.Position = std::clamp(bar.Position, bar.Min, std::max(bar.Min, bar.Max));
  if (bar != scroll_) {
    scroll_ = bar;
    if (OnScrollBar) OnScrollBar();
  }
  if (!toggled) return;
  if (OnLayout) OnLayout();
  // The content's width changed with the bar and the rows' heights depend
  // on it; an empty page has nothing to measure again.
  if (refill && active_ && !rows_.empty()) {
    DoInvalidate();
    Settle(false);
    UpdateScrollBar(false);
  }
}

// --- painting ----------------------------------------------------------------

void TObjectPage::PaintRow(int index, bool selected) {
  if (!IsRow(index)) return;
  // Outside a paint there is nothing to draw on, so the whole page is asked to repaint. Within
  // DoPaint the row is drawn at once, which lets DoSelectRow correct the highlight in the same
  // paint.
  if (!paint_canvas_) {
    RequestRepaint();
    return;
  }
  TObjectPageItem& item = *rows_[static_cast<std::size_t>(index)].Item;
  unsigned flags = 0;
  if (focused_) flags |= opFocused;
  if (selected) flags |= opSelected;
  if (IsMarked(item.Position())) flags |= opMarked;
  item.Paint(*this, RowRect(index), *paint_canvas_, flags, index);
}

void TObjectPage::PaintPanel(ui::Canvas& canvas) {
  ui::Rect r = ClientRect();
  canvas.SetBrushColor(color_);
  canvas.FillRect(r);
  auto frame = [&](TPanelBevel bevel) {
    if (bevel == TPanelBevel::bvNone) return;
    const bool raised = bevel == TPanelBevel::bvRaised;
    const ui::Color top_left = raised ? ui::clBtnHighlight : ui::clBtnShadow;
    const ui::Color bottom_right = raised ? ui::clBtnShadow : ui::clBtnHighlight;
    // Each turn draws a frame one pixel wide and shrinks `r`, which both bevels share, so the
    // inner one starts where the outer one ended. A width of 2 on 100 x 50 leaves 2, 2, 98, 48.
    for (int i = 0; i < bevel_width_ && !r.Empty(); ++i) {
      canvas.SetPen(top_left, 1);
      canvas.MoveTo({r.left, r.bottom - 1});
      canvas.LineTo({r.left, r.top});
      canvas.LineTo({r.right - 1, r.top});
      canvas.SetPen(bottom_right, 1);
      canvas.LineTo({r.right - 1, r.bottom - 1});
      canvas.LineTo({r.left - 1, r.bottom - 1});
      r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
  };
  frame(bevel_outer_);
  // The border band between the bevels is in the page's colour, already
  // filled; it only moves the inner bevel in.
  const int band = static_cast<int>(
      std::min<std::int64_t>(border_width_, std::max(0, std::min(r.Width(), r.Height()) / 2)));
  r = {r.left + band, r.top + band, r.right - band, r.bottom - band};
  frame(bevel_inner_);
}

void TObjectPage::DoPaint(ui::Canvas& canvas) {
  struct Scope {
    TObjectPage& page;
    // The destructor also runs when a handler or an item throws, so Canvas() never returns the
    // canvas of a finished paint.
    ~Scope() { page.paint_canvas_ = nullptr; }
  } scope{*this};
  paint_canvas_ = &canvas;
  PaintPanel(canvas);
  if (!showing_) return;
  if (OnBeforePaint) OnBeforePaint(*this);
  if (!active_) return;
  for (int i = 0; i < VisibleCount(); ++i) PaintRow(i, i == selected_);
  if (rows_.empty()) return;
  // Selecting after the rows are drawn repaints just the rows concerned. An index of 9 on a page
  // of 6 rows becomes 5; kNoRow matches neither branch and stays.
  if (selected_ == kNoRowYet) {
    DoSelectRow(0);
  } else if (selected_ >= VisibleCount()) {
    DoSelectRow(VisibleCount() - 1);
  }
}

// --- timer -------------------------------------------------------------------

bool TObjectPage::AutoScrolling() const { return timer_->Enabled(); }

void TObjectPage::SetTimerDelay(int ms) {
  timer_delay_ = ms;
  timer_->SetInterval(ms);
}

void TObjectPage::StartTimer(TScrollDirection direction) {
  direction_ = direction;
  // A running timer is left alone, so a new direction takes effect at its next tick without
  // restarting the interval.
  if (!timer_->Enabled()) timer_->SetEnabled(true);
}

void TObjectPage::StopTimer() { timer_->SetEnabled(false); }

void TObjectPage::TimerTick() {
  // The tick comes from the event pump: nothing may escape it.
  Guarded([&] {
    // A tick that arrives while another operation runs, such as one whose source pumps events, is
    // dropped by Run and not made up for later.
    Run([&] {
      if (direction_ == TScrollDirection::Up) {
        DoLineUp(true);
      } else {
        DoLineDown(true);
      }
    });
  });
}

}  // namespace velor::navi
