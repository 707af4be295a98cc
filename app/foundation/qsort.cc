// The program's own quicksort: median of three, the elements equal to the
// pivot gathered at the front during the partition and then swapped into
// the middle, recursion on the smaller side only. List sorts rely on the
// exact order it leaves equal elements in.
#include <cstring>

#include "foundation/routines.h"

namespace velor::foundation {
namespace {

// Module-wide state for the duration of one QSort call.
std::size_t g_size = 0;
QSortCompare g_compare = nullptr;
void (*g_swap)(char* a, char* b) = nullptr;

constexpr std::size_t kSwapPiece = 32;

// Exchanges two whole elements through a 32-byte buffer, in 32-byte pieces
// and a last piece of the rest.
void SwapPieces(char* a, char* b) {
  char buffer[kSwapPiece];
  std::size_t left = g_size;
  while (left > 0) {
    std::size_t n = left < kSwapPiece ? left : kSwapPiece;
    std::memcpy(buffer, a, n);
    std::memcpy(a, b, n);
    std::memcpy(b, buffer, n);
    a += n;
    b += n;
    left -= n;
  }
}

inline int Cmp(const char* a, const char* b) {
  return g_compare(a, b);
}
inline void Swap(char* a, char* b) {
  if (a != b) g_swap(a, b);
}

void SortRange(char* first, std::size_t n) {
  const std::size_t size = g_size;
  for (;;) {
    if (n <= 1) return;
    if (n == 2) {
      if (Cmp(first, first + size) > 0) Swap(first, first + size);
      return;
    }
    char* hi = first + (n - 1) * size;
    char* mid = first + (n / 2) * size;
    if (Cmp(mid, hi) > 0) Swap(mid, hi);
    if (Cmp(mid, first) > 0)
      Swap(mid, first);
    else if (Cmp(first, hi) > 0)
      Swap(first, hi);
    if (n == 3) {
      Swap(first, mid);
      return;
    }

    char* const pivot = first;
    char* lo = first + size;
    char* eq = lo;
    while (hi > lo) {
      bool done = false;
      for (int c; (c = Cmp(lo, pivot)) <= 0;) {
        if (c == 0) {
          Swap(lo, eq);
          eq += size;
        }
        if (!(hi > lo)) {
          done = true;
          break;
        }
        lo += size;
      }
      if (done) break;
      while (hi > lo) {
        int c = Cmp(pivot, hi);
        if (c < 0) {
          hi -= size;
        } else {
          Swap(lo, hi);
          if (c != 0) {
            lo += size;
            hi -= size;
          }
          break;
        }
      }
    }
    if (Cmp(lo, pivot) <= 0) lo += size;

    // The equal run [first, eq) changes places with the smaller run that
    // ends at lo: first with lo - 1, first + 1 with lo - 2, ... until either
    // run is exhausted.
    std::size_t equal = static_cast<std::size_t>(eq - first) / size;
    std::size_t smaller = static_cast<std::size_t>(lo - eq) / size;
    std::size_t pairs = equal < smaller ? equal : smaller;
    for (std::size_t i = 0; i < pairs; ++i) Swap(first + i * size, lo - (i + 1) * size);

    std::size_t left = smaller;
    std::size_t right = n - static_cast<std::size_t>(lo - first) / size;
    if (left < right) {
      SortRange(first, left);
      first = lo;
      n = right;
    } else {
      SortRange(lo, right);
      n = left;
    }
  }
}

}  // namespace

void QSort(void* base, std::size_t n, std::size_t size, QSortCompare compare) {
  if (!base || n < 2 || size == 0 || !compare) return;
  g_size = size;
  g_compare = compare;
  g_swap = SwapPieces;
  SortRange(static_cast<char*>(base), n);
}

}  // namespace velor::foundation
