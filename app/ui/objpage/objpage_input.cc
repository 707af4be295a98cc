// The page's keys, mouse, auto-scroll and scroll-bar moves.
#include <algorithm>

#include "ui/objpage/objpage.h"

namespace velor::navi {

// OnKeyDown gets the key first and by reference, so a handler can swap it for another or set it to
// 0, and the switch acts on what is left.
void TObjectPage::KeyDown(int& key, TShiftState shift) {
  Run([&] {
    if (OnKeyDown) OnKeyDown(*this, key, shift);
    const bool ctrl = (shift & ssCtrl) != 0;
    switch (key) {
      case VK_PRIOR:
        DoPageUp(true);
        break;
      case VK_NEXT:
        DoPageDown(true);
        break;
      case VK_END:
        // Ctrl+End leaves the page for the source's last item. If any condition fails, the key
        // moves just to the last row on the page, as plain End does.
        if (ctrl && AllowFastLast && active_ && source_) {
          std::unique_ptr<TObjectPageItem> last = source_->Last();
          DoGotoItem(last.get());
        } else {
          DoSelectLastRow();
        }
        break;
      case VK_HOME:
        if (ctrl && AllowFastFirst && active_ && source_) {
          std::unique_ptr<TObjectPageItem> first = source_->First();
          DoGotoItem(first.get());
        } else {
          DoSelectFirstRow();
        }
        break;
      case VK_UP:
        DoLineUp(true);
        break;
      case VK_DOWN:
        DoLineDown(true);
        break;
      default:
        break;  // 0: a handler took the key
    }
  });
}

void TObjectPage::SelectRowAt(int y) {
  const int row = RowAt(y);
  // Skipping the row already selected keeps a drag within one row from selecting it again on each
  // mouse move.
  if (row == -1 || row == selected_) return;
  DoSelectRow(row);
}

void TObjectPage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Run([&] {
    captured_ = true;
    if (button == TMouseButton::mbLeft) {
      // An exact match: a press with any modifier, or one flagged ssDouble (8 + 64 = 72), does not
      // select here.
      if (shift == ssLeft) {
        SelectRowAt(y);
      } else if (MultiSelect && (shift & ssCtrl)) {
        const int row = RowAt(y);
        if (row >= 0) DoToggleMark(rows_[static_cast<std::size_t>(row)].Item.get(), true);
      }
    }
    if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
  });
}

void TObjectPage::MouseMove(TShiftState shift, int x, int y) {
  Run([&] {
    if (OnMouseMove) OnMouseMove(*this, shift, x, y);
    // Without a press the pointer is only reported to the handler. During a drag, leaving the page
    // above or below starts the auto-scroll, and coming back stops it.
    if (!captured_) return;
    if (y > size_.height) {
      StartTimer(TScrollDirection::Down);
    } else if (y < 0) {
      StartTimer(TScrollDirection::Up);
    } else {
      StopTimer();
    }
    SelectRowAt(y);
  });
}

void TObjectPage::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Run([&] {
    captured_ = false;
    StopTimer();
    if (!MultiSelect) {
      if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
      return;
    }
    if ((shift & ssShift) && button == TMouseButton::mbLeft) {
      const int to = RowAt(y);
      if (IsRow(selected_) && to >= 0) {
        // Both ends are included and either may come first: with row 5 selected, a release over
        // row 2 toggles 2, 3, 4 and 5. The selection moves only after the loop, as it is one end
        // of the range.
        for (int i = std::min(selected_, to); i <= std::max(selected_, to); ++i)
          DoToggleMark(rows_[static_cast<std::size_t>(i)].Item.get(), false);
      }
      SelectRowAt(y);
    }
  });
}

void TObjectPage::Click() {
  Run([&] {
    if (OnClick) OnClick(*this);
    if (OnTakeFocus) OnTakeFocus();
  });
}

void TObjectPage::DblClick() {
  Run([&] {
    if (OnDblClick) OnDblClick(*this);
  });
}

void TObjectPage::ScrollBarMoved(int position) {
  Run([&] {
    if (!scroll_.Visible || !source_) return;
    // std::clamp needs its low bound not above the high one, hence the inner max: a range of 0 to
    // -1 is taken as 0 to 0.
    scroll_.Position = std::clamp(position, scroll_.Min, std::max(scroll_.Min, scroll_.Max));
    if (OnTakeFocus) OnTakeFocus();
    std::unique_ptr<TObjectPageItem> item = source_->ItemAtIndex(scroll_.Position);
    if (!item) return;
    const int item_position = item->Position();
    item.reset();
    int row = RowOfPosition(item_position);
    // An item not on the page is brought in by refilling from it, and its row is looked up again.
    // If it still has none, the selection stays as it was.
    if (row < 0) {
      DoFillFrom(item_position);
      RequestRepaint();
      row = RowOfPosition(item_position);
    }
    if (row >= 0) DoSelectRow(row);
  });
}

}  // namespace velor::navi
