// The binary search of the sorted lists (XListInt, XStringList).
#pragma once

#include <cstdint>

namespace velor::foundation::detail {

// Searches items 0 .. count-1, sorted, for a value; `order(i)` gives the
// value's order against item i (below 0: before it, 0: equal, above 0: after
// it). True and pos = an equal item; otherwise false and pos = where the value
// would be inserted to keep the order.
template <class Order>
bool SortedFind(std::int32_t count, Order order, std::int32_t& pos) {
  pos = -1;
  std::int32_t low = 0;
  std::int32_t n = count;
  int r = 0;
  while (n > 0) {
    std::int32_t half = n / 2;
    std::int32_t mid = low + half;
    pos = mid;
    r = order(mid);
    if (r == 0) return true;
    if (r < 0) {
      n = half;
    } else {
      low = mid + 1;
      n = n - half - 1;
    }
  }
  if (pos == -1 || r > 0) ++pos;
  return false;
}

}  // namespace velor::foundation::detail
