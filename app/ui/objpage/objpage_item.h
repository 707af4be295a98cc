// What the paged list control shows: the items of a data source, the source
// that walks them one at a time, and the page's row that holds one item.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/canvas.h"
#include "ui/geometry.h"

namespace velor::navi {

class TObjectPage;

// Bits of the flags an item is painted with.
enum TObjectPageFlags : unsigned {
  opSelected = 1,  // the page's selected row
  opFocused = 2,   // the page has the input focus
  opMarked = 4,    // the item's position is marked
};

// One item of a source.
class TObjectPageItem {
 public:
  virtual ~TObjectPageItem() = default;
  // The item's key: unique within its source. The page finds, refills and
  // prints by it and compares positions for equality only.
  virtual int Position() const = 0;
  // Paints the item into `rect` on `canvas`. `index` is the row's index on
  // the page (on paper: the item's running number on the sheet); `flags` are
  // TObjectPageFlags (none on paper).
  virtual void Paint(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas, unsigned flags,
                     int index) = 0;
  // The height in pixels the item needs painted at the width of `rect`.
  virtual int Height(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas) = 0;
  // Whether the item is a heading of `next`, the item after it: on paper the
  // two stay on one sheet. None by default.
  virtual bool KeepsWithNext(const TObjectPageItem& next) const {
    (void)next;
    return false;
  }
};

// The data source a page walks. Every item returned is new and the caller's;
// nullptr means none (the end of the source, or an item that cannot be read).
// Items passed in are only read, and may be null.
class TObjectListClass {
 public:
  virtual ~TObjectListClass() = default;
  // The number of items; 0 when the source does not report its size (the
  // page then shows no scroll bar and never calls IndexOf or ItemAtIndex).
  virtual int Count() = 0;
  // The 0-based ordinal of `item`, -1 when it has none.
  virtual int IndexOf(const TObjectPageItem* item) = 0;
  virtual std::unique_ptr<TObjectPageItem> ItemAtIndex(int index) = 0;
  // The item whose Position is `position`.
  virtual std::unique_ptr<TObjectPageItem> ItemAt(int position) = 0;
  virtual std::unique_ptr<TObjectPageItem> First() = 0;
  virtual std::unique_ptr<TObjectPageItem> Last() = 0;
  virtual std::unique_ptr<TObjectPageItem> Next(const TObjectPageItem* item) = 0;
  virtual std::unique_ptr<TObjectPageItem> Prior(const TObjectPageItem* item) = 0;
  // The message of a failed read behind the items the source made, handed
  // over once and not again (none for a source whose reads cannot fail).
  // The page asks after each of its operations, so that the failure is
  // reported outside the paint that met it.
  virtual std::optional<std::string> TakeReadFailure() { return std::nullopt; }
};

// One row of a page: its height, its top in client coordinates, and the item
// it shows, which the row owns.
struct TObjectPageListItem {
  // Top is `rect`'s top; with an item, Height is the item's Height on
  // `canvas` at `rect`'s width, and at least 1.
  TObjectPageListItem(TObjectPage& page, ui::Canvas& canvas, const ui::Rect& rect,
                      std::unique_ptr<TObjectPageItem> item);

  int Height = 0;
  int Top = 0;
  std::unique_ptr<TObjectPageItem> Item;
};

// The farthest a row's coordinates may lie from the page's origin: far
// beyond any screen or sheet, yet so far below the int limit that an item
// may still add its own offsets to its row's box while it paints.
inline constexpr int kMaxRowCoordinate = 1 << 24;

// The height `item` takes on a page: its own, but never below 1, so that a
// page never holds more rows than it has pixels, and never above
// kMaxRowCoordinate, however tall the item says it is.
int MeasureItem(TObjectPageItem& item, TObjectPage& page, const ui::Rect& rect,
                ui::Canvas& canvas);

}  // namespace velor::navi
