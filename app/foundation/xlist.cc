/*
 * Implements a growable array of TObject pointers that can own its objects and reports changes
 * through OnChanging and OnChange. Slots below count_ are in use, and capacity_ is the room
 * available before Grow is needed. Add, Insert, Delete, Clear, Reverse and SortCount call Changing
 * before and Changed after their work, and BeginUpdate and EndUpdate fold a batch into one such
 * pair. XCustomOwnList adds a destructor for items that may take themselves out of the list as
 * they die.
 */
#include "foundation/xlist.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/routines.h"
#include "foundation/slot_block.h"
#include "foundation/strtable.h"

namespace velor::foundation {

namespace {

// The sort in progress (QSort's comparison takes no context).
XCustomList::Compare g_sortCompare = nullptr;
bool g_sortDescending = false;

// The elements being sorted are the pointers, so a and b point at slots. Descending maps the sign
// instead of negating r, which would overflow for the smallest int.
int SortCompare(const void* a, const void* b) {
  int r = g_sortCompare(*static_cast<TObject* const*>(a), *static_cast<TObject* const*>(b));
  if (!g_sortDescending) return r;
  return r < 0 ? 1 : (r > 0 ? -1 : 0);
}

}  // namespace

XCustomList::~XCustomList() {
  // The handlers are dropped first, so Clear does not call them with a list that is being
  // destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

// Throws on both paths, so callers use it as a guard and carry on without a return.
void XCustomList::Error(int number) const {
  std::string text = LoadStrStr(number);
  if (Name.empty()) throw EXListError(number, LoadStrFmtStr(5000, {text}));
  throw EXListError(number, LoadStrFmtStr(5001, {Name, text}));
}

void XCustomList::Changing() {
  if (update_count_ == 0 && OnChanging) OnChanging(*this);
}

void XCustomList::Changed() {
  if (update_count_ == 0 && OnChange) OnChange(*this);
}

// Calls nest and must be paired with EndUpdate. Changing runs while the count is still 0, as it is
// silent otherwise; EndUpdate lowers the count first for the same reason.
void XCustomList::BeginUpdate() {
  if (update_count_ == 0) Changing();
  ++update_count_;
}

void XCustomList::EndUpdate() {
  --update_count_;
  if (update_count_ == 0) Changed();
}

void XCustomList::Reallocate(std::int32_t n) {
  detail::ReallocateSlots(items_, allocated_, n, kMaxCount);
}

void XCustomList::SetCapacity(std::int32_t n) {
  // A capacity below the count is ignored rather than cutting items off; Clear therefore zeroes
  // count_ before asking for 0.
  if (n < count_) return;
  if (n > kMaxCount) Error(5004);
  if (n == capacity_) return;
  Reallocate(n);
  capacity_ = n;
}

void XCustomList::SetCount(std::int32_t n) {
  if (n < 0) return;
  if (n > kMaxCount) Error(5004);
  if (n > capacity_) SetCapacity(n);
  if (n > count_) {
    // New slots start as null pointers, so Get returns null for them and deleting them does
    // nothing.
    std::memset(static_cast<void*>(items_ + count_), 0, (n - count_) * sizeof(TObject*));
    count_ = n;
    return;
  }
  while (count_ > n) {
    TObject* obj = items_[--count_];
    items_[count_] = nullptr;
    if (OwnsObjects) delete obj;
  }
}

void XCustomList::Grow() {
  // Capacity runs 0, 32, 64, 128, 256, then grows by 256 at a time.
  std::int32_t step = capacity_ <= 32 ? 32 : capacity_ <= 64 ? 64 : capacity_ <= 128 ? 128 : 256;
  SetCapacity(capacity_ + step);
}

std::int32_t XCustomList::Add(TObject* obj) {
  Changing();
  if (count_ == capacity_) Grow();
  items_[count_] = obj;
  std::int32_t index = count_++;
  Changed();
  return index;
}

void XCustomList::Insert(std::int32_t index, TObject* obj) {
  // An index equal to count_ is allowed and appends.
  if (index < 0 || index > count_) Error(5003);
  Changing();
  if (count_ == capacity_) Grow();
  std::memmove(static_cast<void*>(items_ + index + 1), items_ + index,
               (count_ - index) * sizeof(TObject*));
  items_[index] = obj;
  ++count_;
  Changed();
}

void XCustomList::Delete(std::int32_t index) {
  if (index < 0 || index >= count_) Error(5002);
  Changing();
  TObject* obj = items_[index];
  --count_;
  // count_ is already lowered, so the difference is the number of items behind the gap: removing
  // index 1 of 5 moves 4 - 1 = 3 pointers.
  std::memmove(static_cast<void*>(items_ + index), items_ + index + 1,
               (count_ - index) * sizeof(TObject*));
  // The slot is gone before the object is, so its destructor never sees
  // itself in the list.
  if (OwnsObjects) delete obj;
  Changed();
}

std::int32_t XCustomList::Remove(TObject* obj) {
  std::int32_t index = IndexOf(obj);
  if (index < 0) Error(5005);
  Delete(index);
  return index;
}

TObject* XCustomList::Get(std::int32_t index) const {
  if (index < 0 || index >= count_) Error(5002);
  return items_[index];
}

std::int32_t XCustomList::IndexOf(const TObject* obj) const {
  for (std::int32_t i = 0; i < count_; ++i)
    if (items_[i] == obj) return i;
  return -1;
}

void XCustomList::Clear() {
  Changing();
  if (OwnsObjects) {
    for (std::int32_t i = 0; i < count_; ++i) {
      TObject* obj = items_[i];
      items_[i] = nullptr;
      delete obj;
    }
  }
  count_ = 0;
  SetCapacity(0);
  Changed();
}

void XCustomList::Reverse() {
  if (count_ < 2) return;
  Changing();
  for (std::int32_t i = 0, j = count_ - 1; i < j; ++i, --j) std::swap(items_[i], items_[j]);
  Changed();
}

// Sorts only the first n items; the rest keep their places.
void XCustomList::SortCount(Compare compare, std::int32_t n) {
  if (n > count_) n = count_;
  if (n < 2 || compare == nullptr) return;
  Changing();
  Compare savedCompare = g_sortCompare;
  bool savedDescending = g_sortDescending;
  g_sortCompare = compare;
  g_sortDescending = Descending;
  // Puts the outer sort's settings back on leaving, by exception too, so a comparison or handler
  // may itself sort another list.
  struct Restore {
    Compare c;
    bool d;
    ~Restore() {
      g_sortCompare = c;
      g_sortDescending = d;
    }
  } restore{savedCompare, savedDescending};
  QSort(items_, static_cast<std::size_t>(n), sizeof(TObject*), SortCompare);
  Changed();
}

XCustomOwnList::~XCustomOwnList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  if (count_ == 0) return;
  BeginUpdate();
  // Goes from the end and reads count_ afresh each round, since a destructor may remove items. It
  // ends with count_ at 0, so the base destructor has only the slot block left to release.
  while (count_ > 0) {
    std::int32_t before = count_;
    TObject* last = items_[count_ - 1];
    delete last;
    // An item that did not remove itself still gives up its slot, so the
    // loop neither frees it twice nor runs for ever.
    if (count_ >= before) {
      std::int32_t at = IndexOf(last);
      if (at < 0) at = count_ - 1;
      --count_;
      std::memmove(static_cast<void*>(items_ + at), items_ + at + 1,
                   (count_ - at) * sizeof(TObject*));
    }
  }
  EndUpdate();
}

}  // namespace velor::foundation
