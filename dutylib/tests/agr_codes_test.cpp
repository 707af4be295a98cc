// Preference groups, code keys and their display, date texts.
#include "agr_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vask_test_util.h"

namespace vask {
namespace {

TEST(AgrPrefGroupTest, Table) {
  // Expected groups hang on how a line's rate compares with T, so the record must hold a line
  // below T and one level with it.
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
  // For the lower line and kind 1 the country picks the group, and both FR and the one-letter A
  // end at EF. The rows for kinds 5 and 6 pass an empty and a null country, so the call must cope
  // with both.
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
  // Ten digits, a marker byte at index 10 and the closing zero fill the 12 bytes exactly. With a
  // blank marker the key is a full code.
  char key[12] = "0101100000 ";
  EXPECT_TRUE(AgrIsFullCode(key));
  EXPECT_FALSE(AgrIsTextLine(key));
  // Marking changes the key in place: it now is an extra line and no longer counts as a full code.
  AgrMarkExtraLine(key);
  EXPECT_TRUE(AgrIsExtraLine(key));
  EXPECT_TRUE(AgrHasExtraLine(key));
  EXPECT_FALSE(AgrIsFullCode(key));
  // With 0x80 as marker the key is a full code again that has an extra line without being one.
  // AgrHasExtraLine is thus true in both states, AgrIsExtraLine only in the marked one.
  key[10] = static_cast<char>(0x80);
  EXPECT_TRUE(AgrIsFullCode(key));
  EXPECT_TRUE(AgrHasExtraLine(key));
  EXPECT_FALSE(AgrIsExtraLine(key));

  char out[20];
  EXPECT_STREQ(AgrFormatCode(out, key), "0101.10.00.00");  // marker above 126 as a blank
  EXPECT_STREQ(AgrFormatCode(out, "01         "), "01");
  // Four digits are split as 01.01, but from six digits on the first four stay together and each
  // further pair gets its own dot.
  EXPECT_STREQ(AgrFormatCode(out, "0101       "), "01.01");
  EXPECT_STREQ(AgrFormatCode(out, "010110     "), "0101.10");
  EXPECT_STREQ(AgrFormatCode(out, "01011000   "), "0101.10.00");
  EXPECT_STREQ(AgrFormatCode(out, "0101      A"), "");  // a text line
  EXPECT_STREQ(AgrFormatCode(out, nullptr), "");

  char k[12];
  EXPECT_TRUE(AgrCheckCode("0101.10.00", k));
  // The dots are dropped and the digits padded with blanks to 11 characters, here eight digits and
  // three blanks, which with the zero fill k.
  EXPECT_STREQ(k, "01011000   ");
  // A null target is allowed when only the verdict is wanted.
  EXPECT_TRUE(AgrCheckCode("01", nullptr));
  EXPECT_FALSE(AgrCheckCode("010", nullptr));
  EXPECT_FALSE(AgrCheckCode("0101.10.00.001", nullptr));  // 14 characters
  EXPECT_FALSE(AgrCheckCode("01a1", nullptr));
  EXPECT_FALSE(AgrCheckCode("010110000011", nullptr));  // 12 digits

  EXPECT_STREQ(AgrShowCode(out, "01011000"), "0101.10.00");
  EXPECT_STREQ(AgrShowCode(out, "010110000011"), "0101.10.00.00.11");
  // A letter gives a null pointer here, where AgrFormatCode answers a text line with an empty
  // text, so a caller must test this result before using it.
  EXPECT_EQ(AgrShowCode(out, "0101x"), nullptr);
}

// Each clear zeroes its whole buffer and not a byte beyond it.
TEST(AgrCodeKeyTest, ClearsZeroTheirBufferOnly) {
  const struct {
    void (*clear)(char*);
    std::size_t size;
  } cases[] = {{AgrClearKey14, 14}, {AgrClearKey13, 13}};
  for (const auto& c : cases) {
    // The buffer is longer than both sizes, so two or three x bytes remain to show a write past
    // the end.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    c.clear(buffer);
    // The strings are built with explicit lengths because a plain C string comparison would stop
    // at the first zeroed byte.
    EXPECT_EQ(std::string(buffer, sizeof buffer),
              std::string(c.size, '\0') + std::string(sizeof buffer - c.size, 'x'))
        << c.size;
  }
}

TEST(AgrCodeKeyTest, CompareIgnoresAsciiCaseOnly) {
  const struct {
    const char* what;
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"equal keys", "0101210000 ", "0101210000 ", 0},
      {"a text-line marker in either case", "0101      a", "0101      A", 0},
      {"letters are not otherwise equal", "0101      a", "0101      B", -1},
      {"digits order the codes", "0101210000 ", "0101220000 ", -1},
      {"a shorter text first", "0101", "0101 ", -1},
      {"a longer text after", "0101  ", "0101 ", 1},
      {"empty before any text", "", " ", -1},
      {"two empty texts", "", "", 0},
      // Letters fold up, so a byte between Z and a sorts after both cases.
      {"underscore after a lower letter", "_", "a", 1},
      {"underscore after an upper letter", "_", "A", 1},
      // Bytes of 128 and above are not letters and compare unsigned.
      {"a marker byte above a blank", "0101\x80", "0101 ", 1},
      {"a marker of 127 below one of 128", "0101\x7F", "0101\x80", -1},
      {"accented letters keep their case", "\xE1", "\xC1", 1},
      {"a null key before a text", nullptr, "", -1},
      {"a text after a null key", "", nullptr, 1},
      {"two null keys", nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    const int r = AgrCompareKeys(c.a, c.b);
    // Only the sign of the result is checked, not its size: a result of 32 becomes 1 - 0 = 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.what;
  }
}

TEST(AgrDateTest, DateTextAndTimeStamp) {
  char out[16];
  EXPECT_STREQ(AgrDateText(out, "20261215"), "15-12-26");
  EXPECT_STREQ(AgrDateText(out, ""), "");
  // The stamp takes no input to compare with, so only its form is checked: 14 digits and a closing
  // zero, 15 of the 16 bytes.
  AgrTimeStamp(out);
  EXPECT_EQ(std::strlen(out), 14u);
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(out[i] >= '0' && out[i] <= '9');
}

}  // namespace
}  // namespace vask
