// The heap block beneath the lists' slot arrays.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace velor::foundation::detail {

// Gives `items` room for n slots (n >= 0), `allocated` holding the block's
// size in slots. The block grows geometrically beneath the lists' exact
// Capacity, so a long run of small Grow steps does not copy every time; it
// shrinks only below half its size, and n = 0 frees it. `max_count` bounds
// the geometric step. Raises std::bad_alloc when the heap refuses.
template <class T>
void ReallocateSlots(T*& items, std::int32_t& allocated, std::int32_t n, std::int32_t max_count) {
  if (n == 0) {
    std::free(items);
    items = nullptr;
    allocated = 0;
    return;
  }
  std::int64_t want = n;
  if (n > allocated) {
    std::int64_t geometric = static_cast<std::int64_t>(allocated) + allocated / 2;
    if (geometric > want) want = geometric > max_count ? max_count : geometric;
  } else if (n >= allocated / 2) {
    return;  // shrinking a little keeps the block
  }
  void* p = std::realloc(items, static_cast<std::size_t>(want) * sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  items = static_cast<T*>(p);
  allocated = static_cast<std::int32_t>(want);
}

}  // namespace velor::foundation::detail
