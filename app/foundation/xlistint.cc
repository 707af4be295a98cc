/*
 * Keeps 32-bit integers in one heap array whose first count_ slots are in use. Add takes its
 * position from the binary search in Find when the list is sorted, and otherwise appends. A full
 * array is enlarged through Grow, SetCapacity and Reallocate before any value moves. Append,
 * Insert and SetCount place values without regard to the order, so after using them on a sorted
 * list call Sort before searching again.
 */
#include "foundation/xlistint.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/routines.h"
#include "foundation/slot_block.h"
#include "foundation/sorted_search.h"
#include "foundation/strtable.h"

namespace velor::foundation {

namespace {

// Direction of the sort in progress (QSort's comparison takes no context).
bool g_intSortDescending = false;

// Compares instead of subtracting because a difference can overflow: -2147483648 minus 1 does not
// fit in 32 bits.
int CompareValues(std::int32_t a, std::int32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int IntSortCompare(const void* a, const void* b) {
  int r = CompareValues(*static_cast<const std::int32_t*>(a), *static_cast<const std::int32_t*>(b));
  return g_intSortDescending ? -r : r;
}

}  // namespace

XListInt::~XListInt() {
  Clear();
}

void XListInt::Error(int number) const {
  std::string text = LoadStrStr(number);
  if (name_[0] == 0) throw EListIntError(number, "Error en XList\r\r" + text);
  throw EListIntError(number, std::string("Error en la lista  \"") + name_ + "\" \r\r" + text);
}

void XListInt::SetName(const char* text) {
  if (text == nullptr || text[0] == 0) return;
  std::size_t n = std::strlen(text);
  if (n > kNameLength) n = kNameLength;
  std::memcpy(name_, text, n);
  name_[n] = 0;
}

void XListInt::Reallocate(std::int32_t n) {
  detail::ReallocateSlots(items_, allocated_, n, kMaxCount);
}

void XListInt::Clear() {
  // The count goes to 0 first, since SetCapacity ignores a size below it and would keep the array.
  count_ = 0;
  SetCapacity(0);
}

void XListInt::SetCapacity(std::int32_t n) {
  if (n < count_) return;
  if (n > kMaxCount) Error(5010);
  if (n == capacity_) return;
  Reallocate(n);
  capacity_ = n;
}

void XListInt::SetCount(std::int32_t n) {
  if (n < 0) return;
  if (n > kMaxCount) Error(5010);
  if (n > capacity_) SetCapacity(n);
  // Slots past count_ can still hold old values: after SetCount(2) on a list of 5, SetCount(4)
  // must zero slots 2 and 3.
  if (n > count_) std::memset(items_ + count_, 0, (n - count_) * sizeof(std::int32_t));
  count_ = n;
}

void XListInt::Grow() {
  // From empty, the capacity runs 4, 8, 16, 32, 48.
  std::int32_t step = capacity_ < 5 ? 4 : (capacity_ < 9 ? 8 : 16);
  SetCapacity(capacity_ + step);
}

std::int32_t XListInt::Get(std::int32_t index) const {
  if (index < 0 || index >= count_) Error(5008);
  return items_[index];
}

void XListInt::Delete(std::int32_t index) {
  if (index < 0 || index >= count_) Error(5008);
  // With the count lowered first, count_ - index is the number of values behind the gap: deleting
  // index 1 of 5 moves 3.
  --count_;
  std::memmove(items_ + index, items_ + index + 1, (count_ - index) * sizeof(std::int32_t));
}

std::int32_t XListInt::Append(std::int32_t value) {
  if (count_ == capacity_) Grow();
  items_[count_] = value;
  return count_++;
}

void XListInt::Insert(std::int32_t index, std::int32_t value) {
  if (index < 0 || index > count_) Error(5009);
  if (count_ == capacity_) Grow();
  std::memmove(items_ + index + 1, items_ + index, (count_ - index) * sizeof(std::int32_t));
  items_[index] = value;
  ++count_;
}

std::int32_t XListInt::Add(std::int32_t value) {
  std::int32_t pos;
  if (sorted_) {
    // Find stands first in the test because it sets pos, which the insertion needs even when
    // duplicates are allowed.
    if (Find(value, pos) && !duplicates_) return -1;
    Insert(pos, value);
    return pos;
  }
  if (!duplicates_ && Locate(value, pos)) return -1;
  return Append(value);
}

void XListInt::AddArray(std::int32_t n, std::span<const std::int32_t> values) {
  if (n < 0) return;
  std::size_t limit = static_cast<std::size_t>(n) < values.size() ? n : values.size();
  for (std::size_t i = 0; i < limit; ++i) Add(values[i]);
}

void XListInt::AddList(const XListInt& source) {
  // With duplicates allowed, adding a list to itself would move the end of the loop on with each
  // Add.
  if (&source == this) return;
  for (std::int32_t i = 0; i < source.count_; ++i) Add(source.items_[i]);
}

void XListInt::Assign(const TPersistent& source) {
  if (auto* list = dynamic_cast<const XListInt*>(&source)) {
    if (list == this) return;
    Clear();
    AddList(*list);
    return;
  }
  TPersistent::Assign(source);
}

// Searches in the direction Descending has now. After changing it, call Sort: SetSorted(true) on a
// list already marked sorted returns without sorting.
bool XListInt::Find(std::int32_t value, std::int32_t& pos) const {
  return detail::SortedFind(
      count_,
      [&](std::int32_t i) {
        const int r = CompareValues(value, items_[i]);
        return Descending ? -r : r;
      },
      pos);
}

bool XListInt::Locate(std::int32_t value, std::int32_t& pos) const {
  if (sorted_) return Find(value, pos);
  for (pos = 0; pos < count_; ++pos)
    if (items_[pos] == value) return true;
  return false;
}

std::int32_t XListInt::IndexOf(std::int32_t value) const {
  std::int32_t pos;
  return Locate(value, pos) ? pos : -1;
}

void XListInt::SetSorted(bool on) {
  if (on == sorted_) return;
  sorted_ = on;
  if (on) {
    Sort();
    if (!duplicates_) RemoveDuplicates();
  }
}

void XListInt::SetDuplicates(bool on) {
  if (on == duplicates_) return;
  duplicates_ = on;
  // An unsorted list keeps the duplicates it already has; only later calls of Add refuse them.
  if (!on && sorted_) RemoveDuplicates();
}

void XListInt::Sort() {
  bool saved = g_intSortDescending;
  g_intSortDescending = Descending;
  QSort(items_, static_cast<std::size_t>(count_), sizeof(std::int32_t), IntSortCompare);
  g_intSortDescending = saved;
}

void XListInt::RemoveDuplicates() {
  // Deleting from the last value down each one equal to its predecessor
  // keeps the first of every run: one compacting pass gives the same.
  if (count_ < 2) return;
  // Values move down in place, and items_[i - 1] is still the original when it is compared because
  // writes never pass i. For 3 3 5 5 7 the result is 3 5 7 with kept at 3. Equal values that are
  // not neighbours, as in 4 9 4, both stay.
  std::int32_t kept = 1;
  for (std::int32_t i = 1; i < count_; ++i)
    if (items_[i] != items_[i - 1]) items_[kept++] = items_[i];
  count_ = kept;
}

}  // namespace velor::foundation
