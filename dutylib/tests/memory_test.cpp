// Pools of the measure record: first fit, growth, clearing, freeing and the
// fatal out-of-memory paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "agr_internal.h"
#include "agr_parse.h"
#include "dutytext.h"
#include "vask_test_util.h"

namespace vask {
namespace {

using test::NewACode;

int PoolCount(const ACode* ac) {
  return VaskFrame(ac)->pools->count;
}
int PoolUsed(const ACode* ac, int i) {
  return VaskFrame(ac)->pools->pool[i]->used;
}

TEST(AgrPoolTest, FirstFitUnderTheStrictTestThenASecondPool) {
  auto ac = NewACode();
  ASSERT_EQ(PoolCount(ac.get()), 1);
  // used + n must stay below 65535: 65534 fits a fresh pool exactly.
  std::uint32_t a = AgrAlloc(65000, ac.get());
  EXPECT_EQ(a, 1u << 16);
  std::uint32_t b = AgrAlloc(534, ac.get());  // 65534 < 65535
  EXPECT_EQ(b, (1u << 16) | 65000);
  EXPECT_EQ(PoolCount(ac.get()), 1);
  std::uint32_t c = AgrAlloc(1, ac.get());  // 65534 + 1 is not below 65535
  EXPECT_EQ(c, 2u << 16);
  EXPECT_EQ(PoolCount(ac.get()), 2);
}

TEST(AgrPoolTest, LaterSmallRequestsGoBackToTheFirstPool) {
  auto ac = NewACode();
  AgrAlloc(60000, ac.get());
  std::uint32_t big = AgrAlloc(10000, ac.get());
  EXPECT_EQ(big >> 16, 2u);
  std::uint32_t small = AgrAlloc(100, ac.get());
  EXPECT_EQ(small, (1u << 16) | 60000);
  EXPECT_EQ(PoolUsed(ac.get(), 1), 10000);
}

TEST(AgrPoolTest, RequestsOfAWholePoolOrMoreGetNothing) {
  auto ac = NewACode();
  EXPECT_EQ(AgrAlloc(65535, ac.get()), 0u);
  EXPECT_EQ(AgrAlloc(70000, ac.get()), 0u);
  EXPECT_EQ(PoolCount(ac.get()), 1);
  EXPECT_NE(AgrAlloc(65534, ac.get()), 0u);
}

TEST(AgrPoolTest, PoolLimitSeamStopsGrowth) {
  auto ac = NewACode();
  SetPoolLimitForTesting(1);
  AgrAlloc(65000, ac.get());
  EXPECT_EQ(AgrAlloc(1000, ac.get()), 0u);
  SetPoolLimitForTesting(0);
  EXPECT_NE(AgrAlloc(1000, ac.get()), 0u);
}

TEST(AgrPoolTest, StrDupCopiesWithItsNul) {
  auto ac = NewACode();
  AgrAlloc(3, ac.get());
  std::uint32_t ref = AgrStrDup("ES,FRxx", 5, ac.get());
  EXPECT_STREQ(VaskText(ac.get(), ref), "ES,FR");
  EXPECT_EQ(PoolUsed(ac.get(), 0), 3 + 6);
}

TEST(ACodeTest, ClearKeepsTagAndPoolsAndZeroesTheRest) {
  auto ac = NewACode();
  std::string rec = test::MainRecord("a|b|c|d|e|u|21|x$C00  12" + std::string(test::kSections));
  ASSERT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
  AgrAlloc(65000, ac.get());  // does not fit beside the parse: a second pool
  ASSERT_EQ(PoolCount(ac.get()), 2);
  const AgrPoolList* pools_before = VaskFrame(ac.get())->pools;
  ACodeClear(ac.get());
  EXPECT_EQ(VaskFrame(ac.get())->pools, pools_before);
  EXPECT_EQ(PoolCount(ac.get()), 2);
  EXPECT_EQ(ac->tag.get(), kACodeTag);
  const auto* bytes = reinterpret_cast<const unsigned char*>(ac.get());
  for (std::size_t i = 0; i < 23033; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(PoolUsed(ac.get(), p), 0);
    const AgrPool* pool = VaskFrame(ac.get())->pools->pool[p];
    for (std::size_t i = 0; i < kAgrPoolSize; ++i) ASSERT_EQ(pool->buffer[i], 0);
  }
}

// Where two records differ, "" when they hold the same bytes: the record up
// to its tag, and every pool whole (a pool only one of them has must be
// empty and zero).
std::string Difference(const ACode* a, const ACode* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < offsetof(ACode, tag); ++i)
    if (x[i] != y[i]) return "record byte " + std::to_string(i);
  const AgrPoolList* pa = VaskFrame(a)->pools;
  const AgrPoolList* pb = VaskFrame(b)->pools;
  static const std::string kZero(kAgrPoolSize, '\0');
  for (int p = 0; p < std::max(pa->count, pb->count); ++p) {
    const AgrPool* qa = p < pa->count ? pa->pool[p] : nullptr;
    const AgrPool* qb = p < pb->count ? pb->pool[p] : nullptr;
    const unsigned char* ba = qa ? qa->buffer : reinterpret_cast<const unsigned char*>(kZero.data());
    const unsigned char* bb = qb ? qb->buffer : reinterpret_cast<const unsigned char*>(kZero.data());
    if ((qa ? qa->used : 0) != (qb ? qb->used : 0)) return "pool " + std::to_string(p) + " used";
    if (std::memcmp(ba, bb, kAgrPoolSize) != 0) return "pool " + std::to_string(p) + " bytes";
  }
  return "";
}

// A parse into a record that earlier parses left full (large and small
// records, cut records that failed halfway, Canary records added, a line
// copied past the count) gives the same bytes, the partly parsed ones
// included, as the same parse into a fresh record.
TEST(ACodeTest, ParseIntoAUsedRecordEqualsParseIntoAFreshOne) {
  auto used = NewACode();
  std::mt19937 rng(7);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int failed_main = 0, failed_canary = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    dutytext::Generator gen(seed);
    dutytext::MainRecord m = gen.Main(seed % 5 == 0 ? uniform(40, 95) : 0);
    dutytext::CanaryRecord c = gen.Canary(m, seed % 7 == 0 ? 4 : 3);
    auto main_text = dutytext::BuildMain(m);
    auto canary_text = dutytext::BuildCanary(c, static_cast<int>(m.lines.size()));
    ASSERT_TRUE(main_text && canary_text) << "seed " << seed;
    // Every third record cut short (past its key), every fifth Canary record.
    if (seed % 3 == 0) main_text->resize(uniform(12, static_cast<int>(main_text->size())));
    if (seed % 5 == 1) canary_text->resize(uniform(11, static_cast<int>(canary_text->size())));
    if (seed % 50 == 0) AgrCopyLine(used.get(), used->line[0], kMaxLines - 1);
    for (bool zero_base : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (zero_base ? " zero base" : ""));
      auto fresh = NewACode();
      const int main_used = ReadACode(main_text->c_str(), used.get(), zero_base, 6);
      ASSERT_EQ(ReadACode(main_text->c_str(), fresh.get(), zero_base, 6), main_used);
      ASSERT_EQ(Difference(used.get(), fresh.get()), "") << "main record";
      if (main_used != 0) {
        ++failed_main;
        continue;
      }
      const int canary_used = ReadACodeCAN(canary_text->c_str(), used.get());
      ASSERT_EQ(ReadACodeCAN(canary_text->c_str(), fresh.get()), canary_used);
      ASSERT_EQ(Difference(used.get(), fresh.get()), "") << "Canary record";
      if (canary_used != 0) ++failed_canary;
    }
  }
  // The cut records did fail halfway, so the partial states were compared.
  EXPECT_GT(failed_main, 100);
  EXPECT_GT(failed_canary, 20);
}

TEST(ACodeTest, FreeOfNullDoesNothing) {
  ACodeFree(nullptr);
}

// Fails the n-th allocation from now on (0 = the next one).
int g_fail_at = -1;
void* FailingAlloc(std::size_t count, std::size_t size) {
  if (g_fail_at-- == 0) return nullptr;
  return std::calloc(count, size);
}

void AllocWithFailure(int n) {
  g_fail_at = n;
  SetAllocatorForTesting(FailingAlloc);
  ACode* ac = ACodeAlloc(1);
  // Only reached when nothing failed: grow a pool to reach AllocAgrPool again.
  AgrAlloc(65000, ac);
  AgrAlloc(65000, ac);
}

TEST(ACodeDeathTest, OutOfMemoryIsFatalWithItsText) {
  struct Case {
    int fail_at;
    const char* text;
  };
  const Case cases[] = {
      {0, "^ACodeAlloc: Memoria insuficiente!\n$"},
      {1, "^AllocAgrPoolList: Memoria insuficiente!\n$"},
      {2, "^AllocAgrPool: Memoria insuficiente!\n$"},  // first pool
      {3, "^AllocAgrPool: Memoria insuficiente!\n$"},  // its buffer
      {4, "^AllocAgrPool: Memoria insuficiente!\n$"},  // a pool added later
  };
  for (const Case& c : cases)
    EXPECT_EXIT(AllocWithFailure(c.fail_at), ::testing::ExitedWithCode(2), c.text)
        << "failing allocation " << c.fail_at;
}

TEST(ACodeDeathTest, ClearOfNullIsFatal) {
  EXPECT_EXIT(ACodeClear(nullptr), ::testing::ExitedWithCode(2), "^ACodeClear: NULL!\n$");
}

}  // namespace
}  // namespace vask
