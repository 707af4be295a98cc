// A source of numbered items for exercising the page: item i (0-based) has
// position 10 x (i + 1), so positions and ordinals never coincide, and the
// label "p<position>". It counts its calls per slot and the items alive,
// can hide its size, refuse to read positions, throw from a chosen slot and
// run a hook on every call (a warning box pumping events).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/objpage/objpage_item.h"

namespace velor::navi::testing {

// The slots of TObjectListClass, in their order.
enum Slot { kCount, kIndexOf, kItemAtIndex, kItemAt, kFirst, kLast, kNext, kPrior, kSlots };

class FakeSource;

class FakeItem : public TObjectPageItem {
 public:
  FakeItem(FakeSource& source, int index);
  ~FakeItem() override;
  FakeItem(const FakeItem&) = delete;
  FakeItem& operator=(const FakeItem&) = delete;

  int Index() const { return index_; }
  int Position() const override;
  // Fills `rect` (clHighlight when selected, clYellow when marked, else
  // clWindow) and writes its label, row index and flags at the top left:
  // "p30 #2 sfm" (s selected, f focused, m marked).
  void Paint(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas, unsigned flags,
             int index) override;
  // The source's height for this item, whatever the width.
  int Height(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas) override;
  // True for the items the source names as headings.
  bool KeepsWithNext(const TObjectPageItem& next) const override;

 private:
  FakeSource& source_;
  int index_;
};

// The text FakeItem::Paint writes.
std::string PaintedText(int position, int index, unsigned flags);

class FakeSource : public TObjectListClass {
 public:
  // `size` items, each `height` pixels high.
  explicit FakeSource(int size, int height = 20);

  // --- settings -----------------------------------------------------------
  void Resize(int size) { size_ = size; }
  int Size() const { return size_; }
  // Heights by ordinal, repeated when shorter than the source.
  void SetHeights(std::vector<int> heights) { heights_ = std::move(heights); }
  // The ordinals of the items that keep with the item after them.
  void SetHeadings(std::set<int> indices) { headings_ = std::move(indices); }
  // Count answers 0 (no size) when off.
  void SetReportsCount(bool on) { reports_count_ = on; }
  // ItemAt and ItemAtIndex give nullptr for these positions.
  void SetUnreadable(std::set<int> positions) { unreadable_ = std::move(positions); }
  // Throws std::runtime_error("fake source failure") from `slot` once it has
  // been called `after` more times; kSlots turns it off.
  void ThrowFrom(Slot slot, int after = 0) {
    throw_slot_ = slot;
    throw_after_ = after;
  }
  // Runs at the start of every call.
  void SetHook(std::function<void(Slot)> hook) { hook_ = std::move(hook); }

  // --- what happened ------------------------------------------------------
  int Calls(Slot slot) const { return calls_[slot]; }
  // Calls of every slot but Count.
  int WalkCalls() const;
  void ResetCalls() { calls_.fill(0); }
  int LiveItems() const { return live_; }
  int MostLiveItems() const { return most_live_; }
  void ResetMostLive() { most_live_ = live_; }

  static int PositionOf(int index) { return 10 * (index + 1); }
  int HeightOf(int index) const;

  // --- TObjectListClass ---------------------------------------------------
  int Count() override;
  int IndexOf(const TObjectPageItem* item) override;
  std::unique_ptr<TObjectPageItem> ItemAtIndex(int index) override;
  std::unique_ptr<TObjectPageItem> ItemAt(int position) override;
  std::unique_ptr<TObjectPageItem> First() override;
  std::unique_ptr<TObjectPageItem> Last() override;
  std::unique_ptr<TObjectPageItem> Next(const TObjectPageItem* item) override;
  std::unique_ptr<TObjectPageItem> Prior(const TObjectPageItem* item) override;

 private:
  friend class FakeItem;
  void Enter(Slot slot);
  std::unique_ptr<TObjectPageItem> Make(int index);

  int size_;
  std::vector<int> heights_;
  bool reports_count_ = true;
  std::set<int> unreadable_;
  std::set<int> headings_;
  Slot throw_slot_ = kSlots;
  int throw_after_ = 0;
  std::function<void(Slot)> hook_;
  std::array<int, kSlots> calls_{};
  int live_ = 0;
  int most_live_ = 0;
};

}  // namespace velor::navi::testing
