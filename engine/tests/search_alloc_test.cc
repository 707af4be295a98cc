// The lookup and walk paths allocate nothing per call: this program counts
// every operator new while a warm loop of reads runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "record_read.h"
#include "search_key.h"
#include "search_support.h"

// Sanitizer builds keep their own allocator (it checks new against delete):
// there the count is not taken.
#if defined(__SANITIZE_ADDRESS__)
#define VELOR_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELOR_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VELOR_COUNT_ALLOCATIONS
#define VELOR_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

#if VELOR_COUNT_ALLOCATIONS
// The replacements pair malloc with free; GCC cannot see that through the
// standard headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace velor::engine::testing {
namespace {

using SearchAllocTest = SearchTest;

TEST_F(SearchAllocTest, WarmLookupsAndWalksAllocateNothing) {
  if (!VELOR_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under a sanitizer";
  DbHandle* h = LoadTable(260);
  Record buf(kRecordLength);
  for (std::size_t k : {kUnique, kGroup}) {
    ASSERT_EQ(dbSelectKey(h, static_cast<std::int32_t>(k)), 0);
    ASSERT_EQ(dbSetKey(h, k == kUnique ? "K%05d" : "G%05d", 40), 0);
    ASSERT_EQ(dbReadRecord(h, kModeEqual, ReadBuffer::Of(buf), nullptr, 0, 0), 0);
    g_allocations = 0;
    g_counting = true;
    std::int32_t failures = 0;
    for (int i = 0; i < 100; ++i) {
      failures += dbReadRecord(h, kModeEqual, ReadBuffer::Of(buf), nullptr, 0, 0) != 0;
      failures += dbReadRecord(h, kModeNext, ReadBuffer::Of(buf), nullptr, 0, 0) != 0;
      failures += dbReadRecord(h, kModePrevious, ReadBuffer::Of(buf), nullptr, 0, 0) != 0;
    }
    g_counting = false;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(g_allocations.load(), 0) << "key " << k;
  }
}

}  // namespace
}  // namespace velor::engine::testing
