// Preference groups, code keys and their display, date texts.
#include "agr_codes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vask_test_util.h"

namespace vask {
namespace {

TEST(AgrPrefGroupTest, Table) {
  auto ac = test::NewACode();
  // Line 0 T 10, line 1 E 5 (lower than T), line 2 E 10 (equal).
  std::string rec =
      test::MainRecord("a|b|c|d|e|u|21|x$T00  10$E00  5$E00  10#C-#E1#M-#L-#T0#1-#2-");
  ASSERT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
  ADuty* lower = &ac->line[1];
  ADuty* equal = &ac->line[2];
  struct Case {
    ADuty* line;
    int kind;
    const char* country;
    const char* expected;
  };
  const Case cases[] = {
      {lower, 0, "AD", "CO"}, {lower, 4, "AD", "TT"}, {equal, 1, "AD", "TT"},
      {lower, 1, "AD", "AN"}, {lower, 1, "TR", "TR"}, {lower, 1, "XJ", "AP"},
      {lower, 1, "MA", "MG"}, {lower, 1, "SY", "MC"}, {lower, 1, "CS", "PH"},
      {lower, 1, "FR", "EF"}, {lower, 5, "", "SP"},   {lower, 6, nullptr, "PG"},
      {lower, 3, "FR", "LO"}, {lower, 2, "FR", "AP"}, {lower, 1, "A", "EF"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(AgrGetPrefGroup(ac.get(), c.line, c.kind, c.country), c.expected)
        << c.kind << " " << (c.country ? c.country : "null");
}

TEST(AgrCodeKeyTest, PredicatesFormatCheckAndShow) {
  char key[12] = "0101100000 ";
  EXPECT_TRUE(AgrIsFullCode(key));
  EXPECT_FALSE(AgrIsTextLine(key));
  AgrMarkExtraLine(key);
  EXPECT_TRUE(AgrIsExtraLine(key));
  EXPECT_TRUE(AgrHasExtraLine(key));
  EXPECT_FALSE(AgrIsFullCode(key));
  key[10] = static_cast<char>(0x80);
  EXPECT_TRUE(AgrIsFullCode(key));
  EXPECT_TRUE(AgrHasExtraLine(key));
  EXPECT_FALSE(AgrIsExtraLine(key));

  char out[20];
  EXPECT_STREQ(AgrFormatCode(out, key), "0101.10.00.00");  // marker above 126 as a blank
  EXPECT_STREQ(AgrFormatCode(out, "01         "), "01");
  EXPECT_STREQ(AgrFormatCode(out, "0101       "), "01.01");
  EXPECT_STREQ(AgrFormatCode(out, "010110     "), "0101.10");
  EXPECT_STREQ(AgrFormatCode(out, "01011000   "), "0101.10.00");
  EXPECT_STREQ(AgrFormatCode(out, "0101      A"), "");  // a text line
  EXPECT_STREQ(AgrFormatCode(out, nullptr), "");

  char k[12];
  EXPECT_TRUE(AgrCheckCode("0101.10.00", k));
  EXPECT_STREQ(k, "01011000   ");
  EXPECT_TRUE(AgrCheckCode("01", nullptr));
  EXPECT_FALSE(AgrCheckCode("010", nullptr));
  EXPECT_FALSE(AgrCheckCode("0101.10.00.001", nullptr));  // 14 characters
  EXPECT_FALSE(AgrCheckCode("01a1", nullptr));
  EXPECT_FALSE(AgrCheckCode("010110000011", nullptr));  // 12 digits

  EXPECT_STREQ(AgrShowCode(out, "01011000"), "0101.10.00");
  EXPECT_STREQ(AgrShowCode(out, "010110000011"), "0101.10.00.00.11");
  EXPECT_EQ(AgrShowCode(out, "0101x"), nullptr);
}

TEST(AgrDateTest, DateTextAndTimeStamp) {
  char out[16];
  EXPECT_STREQ(AgrDateText(out, "20261215"), "15-12-26");
  EXPECT_STREQ(AgrDateText(out, ""), "");
  AgrTimeStamp(out);
  EXPECT_EQ(std::strlen(out), 14u);
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(out[i] >= '0' && out[i] <= '9');
}

}  // namespace
}  // namespace vask
