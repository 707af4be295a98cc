/*
 * Builds numbered items on demand and records how they are used. Each call of the list interface
 * first passes through Enter, which counts it, runs the hook and may throw; only then is an item
 * looked up and made. The caller owns the new item, which refers back to its source for its height
 * and heading and keeps the count of live items there. A source must therefore outlive its items.
 */
#include "ui/objpage/testing/fake_source.h"

#include <algorithm>
#include <stdexcept>

#include "ui/objpage/objpage.h"

namespace velor::navi::testing {

// Without flags the text ends in a space, as in "p10 #0 ", so expected texts have to keep it.
std::string PaintedText(int position, int index, unsigned flags) {
  std::string text = "p" + std::to_string(position) + " #" + std::to_string(index) + " ";
  if (flags & opSelected) text += 's';
  if (flags & opFocused) text += 'f';
  if (flags & opMarked) text += 'm';
  return text;
}

FakeItem::FakeItem(FakeSource& source, int index) : source_(source), index_(index) {
  // The live count goes up before the comparison, so the peak includes the new item.
  source_.most_live_ = std::max(source_.most_live_, ++source_.live_);
}

FakeItem::~FakeItem() { --source_.live_; }

int FakeItem::Position() const { return FakeSource::PositionOf(index_); }

void FakeItem::Paint(TObjectPage&, ui::Rect rect, ui::Canvas& canvas, unsigned flags, int index) {
  // Selected is tested first and wins over marked.
  canvas.SetBrushColor((flags & opSelected) ? ui::clHighlight
                       : (flags & opMarked) ? ui::clYellow
                                            : ui::clWindow);
  canvas.FillRect(rect);
  canvas.SetTextColor((flags & opSelected) ? ui::clHighlightText : ui::clWindowText);
  canvas.SetTextBackground(ui::clWindow, true);
  canvas.TextOut(rect.left + 2, rect.top, PaintedText(Position(), index, flags));
}

int FakeItem::Height(TObjectPage&, ui::Rect, ui::Canvas&) { return source_.HeightOf(index_); }

bool FakeItem::KeepsWithNext(const TObjectPageItem&) const {
  return source_.headings_.contains(index_);
}

FakeSource::FakeSource(int size, int height) : size_(size), heights_{height} {}

int FakeSource::HeightOf(int index) const {
  // With heights {100, 300} item 2 is 100 high again. An empty list gives 20 and avoids a
  // remainder by zero.
  return heights_.empty() ? 20 : heights_[static_cast<std::size_t>(index) % heights_.size()];
}

int FakeSource::WalkCalls() const {
  int total = 0;
  // Starts after kCount, so it relies on kCount being the first slot.
  for (int slot = kIndexOf; slot < kSlots; ++slot) total += calls_[slot];
  return total;
}

void FakeSource::Enter(Slot slot) {
  ++calls_[slot];
  // The hook runs before the throw and sees the failing call too. With `after` 2, two calls pass
  // and the third throws, as does each one after it until ThrowFrom is called again.
  if (hook_) hook_(slot);
  if (slot == throw_slot_) {
    if (throw_after_ == 0) throw std::runtime_error("fake source failure");
    --throw_after_;
  }
}

std::unique_ptr<TObjectPageItem> FakeSource::Make(int index) {
  // Gives the ends of the list to First, Last, Next and ItemAt, also when the source is empty.
  if (index < 0 || index >= size_) return nullptr;
  return std::make_unique<FakeItem>(*this, index);
}

namespace {

int IndexOfItem(const TObjectPageItem* item) {
  const auto* fake = dynamic_cast<const FakeItem*>(item);
  return fake ? fake->Index() : -1;
}

}  // namespace

int FakeSource::Count() {
  Enter(kCount);
  return reports_count_ ? size_ : 0;
}

int FakeSource::IndexOf(const TObjectPageItem* item) {
  Enter(kIndexOf);
  const int index = IndexOfItem(item);
  // After a Resize to fewer items, an item made earlier may lie past the end and is no longer
  // found.
  return index < size_ ? index : -1;
}

std::unique_ptr<TObjectPageItem> FakeSource::ItemAtIndex(int index) {
  Enter(kItemAtIndex);
  if (unreadable_.contains(PositionOf(index))) return nullptr;
  return Make(index);
}

std::unique_ptr<TObjectPageItem> FakeSource::ItemAt(int position) {
  Enter(kItemAt);
  // 25 is no item's position. 0 passes this test but becomes ordinal -1, which Make turns down.
  if (position % 10 != 0 || unreadable_.contains(position)) return nullptr;
  return Make(position / 10 - 1);
}

std::unique_ptr<TObjectPageItem> FakeSource::First() {
  Enter(kFirst);
  return Make(0);
}

std::unique_ptr<TObjectPageItem> FakeSource::Last() {
  Enter(kLast);
  return Make(size_ - 1);
}

std::unique_ptr<TObjectPageItem> FakeSource::Next(const TObjectPageItem* item) {
  Enter(kNext);
  const int index = IndexOfItem(item);
  // An unknown item has index -1, and -1 + 1 would wrongly give the first item.
  return index < 0 ? nullptr : Make(index + 1);
}

std::unique_ptr<TObjectPageItem> FakeSource::Prior(const TObjectPageItem* item) {
  Enter(kPrior);
  const int index = IndexOfItem(item);
  return index <= 0 ? nullptr : Make(index - 1);
}

}  // namespace velor::navi::testing
