// Reads a parsed record at its raw byte offsets, not through the structs, as
// the main program does; references are decoded by hand from their encoding.
#include <gtest/gtest.h>

#include <cstring>

#include "vask_test_util.h"

namespace vask {
namespace {

std::uint32_t U32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
const char* Str(const unsigned char* p) {
  return reinterpret_cast<const char*>(p);
}

// A pool block by hand: reference (pool + 1) << 16 | offset.
const unsigned char* Pool(const ACode* ac, std::uint32_t ref) {
  const AgrPool* pool = VaskFrame(ac)->pools->pool[(ref >> 16) - 1];
  return pool->buffer + (ref & 0xFFFF);
}

TEST(LayoutProbeTest, ParsedRecordAtRawOffsets) {
  auto ac = test::NewACode();
  std::string rec = test::MainRecord(
      "uso|f2|RC3|RC4|RC5|@SN|RCEexp|kg|21 (3)|IE (4)$"
      "E12Y<091234>(7 21)8 5,5+2,1K/1/ 7$"
      "T00  10"
      "#C-#E0!CHLI=0%Q1NO=0&X=1#M-#L-#T1#1-#2-",
      "01011000   ");
  ASSERT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
  ASSERT_EQ(test::CheckACode(ac.get()), "");
  const auto* b = reinterpret_cast<const unsigned char*>(ac.get());

  EXPECT_EQ(b[22423], 2);  // line count
  EXPECT_STREQ(Str(b + 22424), "0101.10.00");
  EXPECT_STREQ(Str(b + 22455), "uso");
  EXPECT_STREQ(Str(b + 22486), "f2");
  EXPECT_STREQ(Str(b + 22517), "kg");
  EXPECT_STREQ(Str(b + 22548), "21 (3)");
  EXPECT_STREQ(Str(b + 22579), "IE (4)");
  EXPECT_STREQ(Str(b + 22610), "RC3");
  EXPECT_STREQ(Str(b + 22641), "RC4");
  EXPECT_STREQ(Str(b + 22672), "RC5");
  EXPECT_EQ(b[22982], 1);
  EXPECT_EQ(b[22983], 0);
  EXPECT_STREQ(Str(b + 22984), "exp");
  EXPECT_NE(U32(b + 23033), 0u);  // tag

  // Line 0 at 15323.
  const unsigned char* l0 = b + 15323;
  EXPECT_EQ(U32(l0 + 14), 2u);  // notes
  EXPECT_EQ(U32(l0 + 18), 7u);
  EXPECT_EQ(U32(l0 + 22), 21u);
  EXPECT_STREQ(Str(l0 + 58), "091234");
  EXPECT_EQ(l0[65], 8);
  EXPECT_EQ(l0[66], 1);
  EXPECT_EQ(l0[67], 2);
  EXPECT_EQ(l0[68], 1);
  EXPECT_EQ(l0[69], 1);  // E
  EXPECT_EQ(l0[12], 1);  // first bound kind
  EXPECT_EQ(U32(l0 + 8), 0u);
  // Duty stage 6 (offset 6 * 77 in the sum block): 5,5 % + 2,1 per K.
  const unsigned char* stage6 = Pool(ac.get(), U32(l0 + 0)) + 6 * 77;
  EXPECT_EQ(stage6[0], 2);
  EXPECT_EQ(stage6[1 + 0], 0);
  EXPECT_STREQ(Str(stage6 + 1 + 1), "5,5");
  EXPECT_EQ(stage6[1 + 19 + 0], 2);
  EXPECT_STREQ(Str(stage6 + 1 + 19 + 1), "2,1");
  EXPECT_EQ(stage6[1 + 19 + 12], 'K');
  // Base stage 0: 8 %.
  EXPECT_STREQ(Str(Pool(ac.get(), U32(l0 + 0)) + 1 + 1), "8");
  // The minimum 7 % cannot be compared with an amount: it stays, at stage 7.
  const unsigned char* bound7 = Pool(ac.get(), U32(l0 + 4)) + 7 * 77;
  EXPECT_EQ(bound7[0], 1);
  EXPECT_STREQ(Str(bound7 + 2), "7");

  // Group E (index 1) at 2189: main line 0, one "!" entry, one "%", one "&".
  const unsigned char* e = b + 2189;
  EXPECT_EQ(e[2186], 2);
  EXPECT_EQ(e[2187], 1);
  EXPECT_EQ(e[2188], 1);
  EXPECT_EQ(U32(e + 0), 15323u);
  EXPECT_EQ(U32(e + 4), 15323u);
  EXPECT_STREQ(Str(Pool(ac.get(), U32(e + 1192 + 4))), "CH,LI");
  EXPECT_EQ(U32(e + 400), 15323u + 71);
  EXPECT_STREQ(Str(e + 1988), "X");
  EXPECT_EQ(U32(e + 796), 15323u);
  EXPECT_STREQ(Str(Pool(ac.get(), U32(e + 1592))), "Q1NO");
  // Group C has no main line; group 1 (index 5) borrows T's line 1.
  EXPECT_EQ(U32(b + 0), 0u);
  EXPECT_EQ(b[2186], 1);
  EXPECT_EQ(U32(b + 5 * 2189), 15323u + 71);
}

}  // namespace
}  // namespace vask
