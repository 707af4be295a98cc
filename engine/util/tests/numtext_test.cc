/*
 * Checks the number-text helpers: parsing, decimal normalising, fixed-width digits, thousands
 * grouping and version comparison. Input may use a point or a comma as the decimal sign, and
 * results must not depend on the process locale. The number tables therefore sit in one function
 * that runs first under the current locale and again under one with a decimal comma.
 */
#include "util/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace velor::util {
namespace {

using std::string;

using TextFn = bool (*)(char*, std::size_t, const char*);

// Turns success, failure and the text left in the buffer into one comparable string. A failing
// function must still leave a terminated text, and "<fail:>" means it left an empty one. The
// capacity passed must not exceed the 512 bytes of out.
string Apply(TextFn fn, const char* text, std::size_t capacity = 64) {
  char out[512];
  std::memset(out, '#', sizeof out);
  bool ok = fn(out, capacity, text);
  string s = out;
  return ok ? s : "<fail:" + s + ">";
}

// The number tables; run in the "C" locale and again under a ',' decimal one.
void CheckNumberTables() {
  // Parsing takes the longest plain decimal prefix and ignores the rest, so "1e" is 1 and "3,5" is
  // 3. Unlike strtod it does not accept hex, inf or nan: "0x1A" stops after the 0. Underflow gives
  // 0.
  struct {
    const char* text;
    double want;
  } parses[] = {
      {"3.5", 3.5}, {"  -2.25e2x", -225}, {"+.5", 0.5}, {"1e", 1},  {"7.", 7},
      {"0x1A", 0},  {"inf", 0},           {"nan", 0},   {"abc", 0}, {"", 0},
      {"\t12", 12}, {"1e-400", 0},        {"-", 0},     {"3,5", 3},
  };
  for (const auto& r : parses) EXPECT_EQ(ParseNumber(r.text), r.want) << r.text;
  EXPECT_TRUE(std::isinf(ParseNumber("1e400")));
  EXPECT_TRUE(std::isinf(ParseNumber("-9e99999")));
  const char* end = nullptr;
  ParseNumber(" 12.5e+3rest", &end);
  EXPECT_STREQ(end, "rest");
  // With no number to read, end points to the start of the text.
  ParseNumber("x", &end);
  EXPECT_STREQ(end, "x");

  EXPECT_EQ(AtofComma("3,5"), 3.5);
  EXPECT_EQ(AtofComma("1.5"), 1.5);
  EXPECT_EQ(AtofComma("-0,25"), -0.25);
  EXPECT_EQ(AtofComma(nullptr), 0);
  // A text with ',' is read from its first 127 characters.
  EXPECT_EQ(AtofComma((string(130, '1') + ",5").c_str()), ParseNumber(string(127, '1').c_str()));

  // Up to three decimals are kept as written, while a fourth causes rounding, so "12,1256" gives
  // 12.126. The flag keeps the comma as the decimal sign.
  struct {
    const char* text;
    bool keep;
    const char* want;
  } normals[] = {
      {"12", false, "12"},         {"12,5", false, "12.5"}, {"12,5", true, "12,5"},
      {"12,125", false, "12.125"}, {"12,", false, "12"},    {"12,1256", false, "12.126"},
      {"12,1256", true, "12,126"}, {"1.5", true, "1.5"},    {"1,2x", false, "1.200"},
  };
  for (const auto& r : normals) {
    char out[32];
    EXPECT_TRUE(NormalizeDecimal(out, sizeof out, r.text, r.keep)) << r.text;
    EXPECT_STREQ(out, r.want) << r.text;
  }
  EXPECT_EQ(Apply(FormatFixed3, "2,5"), "2.500");
  EXPECT_EQ(Apply(FormatFixed3, "-0,0004"), "0.000");
  // 301 integer digits, the point and three decimals make 305 characters. A capacity of 300 is too
  // small and leaves an empty text.
  EXPECT_EQ(Apply(FormatFixed3, "1e300", 400).size(), 305u);
  EXPECT_EQ(Apply(FormatFixed3, "1e300", 300), "<fail:>");

  char out[64];
  EXPECT_TRUE(FormatDecimals(out, sizeof out, "3,14159", 2));
  EXPECT_STREQ(out, "3,14");
  EXPECT_TRUE(FormatDecimals(out, sizeof out, "2", 0));
  EXPECT_STREQ(out, "2");
  // Four integer digits and two decimals are written without a separator: 0012 and 50. The result
  // is 1 on a fit, 0 when the integer part is wider than asked, in which case all its digits are
  // kept, and -1 when the buffer is too small.
  EXPECT_EQ(FixedDigits(out, sizeof out, "12,5", 4, 2), 1);
  EXPECT_STREQ(out, "001250");
  EXPECT_EQ(FixedDigits(out, sizeof out, "12345,5", 3, 1), 0);
  EXPECT_STREQ(out, "123455");
  EXPECT_EQ(FixedDigits(out, sizeof out, "7", 3, 0), 1);
  EXPECT_STREQ(out, "007");
  EXPECT_EQ(FixedDigits(out, 4, "12,5", 4, 2), -1);
  EXPECT_STREQ(out, "");

  struct {
    const char* text;
    const char* want;
  } groups[] = {
      {"1234567,89", "1.234.567,89"},
      {"-1234", "-1.234"},
      {"+1234567", "+1.234.567"},
      {"1.234.567", "1.234.567"},
      {"123", "123"},
      {"1234,5678", "1.234,5678"},
      {"", ""},
      {"12a4", "12a4"},
      {"-", "-"},
      {",5", ",5"},
      {"1.2.3.4", "1.234"},
  };
  for (const auto& r : groups) EXPECT_EQ(Apply(GroupThousands, r.text), r.want) << r.text;
  EXPECT_EQ(Apply(GroupThousands, string(40, 'x').c_str()), string(32, 'x'));
  // The nine characters of the result and the NUL need exactly 10 bytes.
  EXPECT_EQ(Apply(GroupThousands, "1234567", 10), "1.234.567");
  EXPECT_EQ(Apply(GroupThousands, "1234567", 9), "<fail:>");
  EXPECT_EQ(Apply(GroupThousandsStar, "*1234"), "*1.234");
  EXPECT_EQ(Apply(GroupThousandsStar, "1234"), "1.234");
  EXPECT_EQ(Apply(GroupThousandsStar, ""), "");
  EXPECT_EQ(Apply(GroupThousandsStar, nullptr), "");
  EXPECT_EQ(Apply(GroupThousandsStar, "*1234", 6), "<fail:>");
}

TEST(NumTextTest, NumberTables) {
  CheckNumberTables();
}

TEST(NumTextTest, NumberTablesUnderACommaDecimalLocale) {
  const char* saved = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because later setlocale calls may overwrite the string that saved points to.
  string restore = saved ? saved : "C";
  if (!std::setlocale(LC_ALL, "es_ES.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no locale with a ',' decimal is installed";
  }
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  CheckNumberTables();
  std::setlocale(LC_ALL, restore.c_str());
}

TEST(NumTextTest, DigitTestsAndSmallHelpers) {
  EXPECT_TRUE(IsDigitsOnly(""));
  EXPECT_TRUE(AllDigits("0123"));
  EXPECT_FALSE(IsDigitsOnly("12 "));
  EXPECT_FALSE(AllDigits("\xb2"));  // superscript two is no digit
  EXPECT_TRUE(IsDecimalText("-12.5"));
  EXPECT_TRUE(IsDecimalText("1.2.3"));
  EXPECT_FALSE(IsDecimalText("1,5"));
  EXPECT_FALSE(IsDecimalText("--1"));

  char t1[] = "1.234.567", t2[] = "1.234,5", t3[] = "12.5";
  // The helper edits in place, so each case has its own array. With the flag on, a lone point
  // becomes the decimal comma, but points in a text that already has a comma are removed.
  StripPoints(t1, false);
  StripPoints(t2, true);
  StripPoints(t3, true);
  EXPECT_STREQ(t1, "1234567");
  EXPECT_STREQ(t2, "1234,5");
  EXPECT_STREQ(t3, "12,5");

  int v = -1;
  // Skips ahead to the first digit and returns the place after the last one. Without digits the
  // value is 0 and the end of the text is returned; too large a number is clamped to the int
  // maximum.
  const char* rest = ParseDigits("ab 42cd", &v);
  EXPECT_EQ(v, 42);
  EXPECT_STREQ(rest, "cd");
  rest = ParseDigits("none", &v);
  EXPECT_EQ(v, 0);
  EXPECT_STREQ(rest, "");
  ParseDigits("99999999999999", &v);
  EXPECT_EQ(v, 2147483647);

  EXPECT_EQ(CompareDoubles(1.0, 1.05, 0.1), 0);
  EXPECT_EQ(CompareDoubles(1.0, 1.2, 0.1), -1);
  EXPECT_EQ(CompareDoubles(1.3, 1.2, 0.1), 1);
  // 0.1 + 0.2 misses 0.3 by about 5.6e-17, while the next pair is about 1.1e-15 apart, so the
  // built-in tolerance lies between those two.
  EXPECT_EQ(CompareDoublesEps(0.1 + 0.2, 0.3), 0);
  EXPECT_EQ(CompareDoublesEps(1.0, 1.0 + 1e-15), -1);
  EXPECT_EQ(DigitValue('7'), 7);
}

TEST(NumTextTest, CompareVersions) {
  // Parts compare as numbers, so 24 beats 3, and missing parts count as 0. A null argument gives
  // -4, distinct from the three ordering results.
  struct {
    const char* a;
    const char* b;
    int want;
  } rows[] = {
      {"8.24", "8.3", 1},    {"8.3", "8.24", -1}, {"8.24", "8.24.0", 0}, {"8", "8.0.0", 0},
      {"8.24.1", "8.24", 1}, {"", "0", 0},        {"9", "10", -1},       {"1.2.3", "1.2.4", -1},
  };
  for (const auto& r : rows) EXPECT_EQ(CompareVersions(r.a, r.b), r.want) << r.a << " " << r.b;
  EXPECT_EQ(CompareVersions(nullptr, "1"), -4);
  EXPECT_EQ(CompareVersions("1", nullptr), -4);
}

}  // namespace
}  // namespace velor::util
