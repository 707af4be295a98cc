/*
 * Builds a page row around an item it takes over, measured by the same clamped function that
 * printing uses.
 */
#include "ui/objpage/objpage_item.h"

#include <algorithm>

namespace velor::navi {

int MeasureItem(TObjectPageItem& item, TObjectPage& page, const ui::Rect& rect,
                ui::Canvas& canvas) {
  return std::clamp(item.Height(page, rect, canvas), 1, kMaxRowCoordinate);
}

TObjectPageListItem::TObjectPageListItem(TObjectPage& page, ui::Canvas& canvas,
                                         const ui::Rect& rect,
                                         std::unique_ptr<TObjectPageItem> item)
    : Top(rect.top), Item(std::move(item)) {
  // The parameter was moved from and is null by now, so Item is tested; without one Height stays
  // 0.
  if (Item) Height = MeasureItem(*Item, page, rect, canvas);
}

}  // namespace velor::navi
