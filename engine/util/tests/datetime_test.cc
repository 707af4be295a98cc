/*
 * Checks the date and time routines through tables of input and expected text: formatters that
 * write to a separate buffer, parsers that rewrite the user's text in place, calendar arithmetic,
 * comparisons and swaps. Two-digit years run through the tests as a window from 1970 to 2069, so
 * 70 means 1970 and 69 means 2069. The clock is replaced by a fixed one where the current date
 * matters, and put back afterwards.
 */
#include "util/datetime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace velor::util {
namespace {

using std::string;

using DateFn = bool (*)(char*, std::size_t, const char*);

// Runs one formatter and checks that its return value agrees with its text: true with a non-empty
// result, false with an empty one. A table row that wants "" therefore also expects failure. The
// capacity passed must not exceed the 64 bytes of the local buffer.
string Format(DateFn fn, const char* text, std::size_t capacity = 32) {
  char out[64];
  // With this fill, a NUL in out[0] can only come from the formatter, not from leftover memory.
  std::memset(out, '#', sizeof out);
  bool ok = fn(out, capacity, text);
  EXPECT_EQ(ok, out[0] != '\0') << text;
  return out;
}

TEST(DateTimeTest, Formatters) {
  struct {
    const char* what;
    DateFn fn;
    const char* text;
    const char* want;
  } rows[] = {
      {"expand 20xx", ExpandYear, "051231", "20051231"},
      {"expand 19xx", ExpandYear, "991231", "19991231"},
      {"expand window edge 69", ExpandYear, "69", "2069"},
      {"expand window edge 70", ExpandYear, "70rest", "1970rest"},
      {"expand non-digits", ExpandYear, "x5", ""},
      {"long", FormatDateLong, "20050103", "03-01-2005"},
      {"long without day", FormatDateLong, "200501", "01-2005"},
      {"long year 1969 out of window", FormatDateLong, "19690101", ""},
      {"long year 2069 in window", FormatDateLong, "20691231", "31-12-2069"},
      {"long year 2070 out of window", FormatDateLong, "20700101", ""},
      {"long month 13", FormatDateLong, "20051301", ""},
      {"long wrong length", FormatDateLong, "2005010", ""},
      {"short before 2000", FormatDateShort, "991231", "31-12-99"},
      {"short from 2000", FormatDateShort, "050103", "03-01-2005"},
      {"short 1970", FormatDateShort, "700101", "01-01-70"},
      {"short empty", FormatDateShort, "", ""},
      {"short day 00", FormatDateShort, "050100", ""},
      {"two-digit year", FormatDate2, "050103", "03-01-05"},
      {"two-digit year 19xx", FormatDate2, "991231", "31-12-99"},
      {"any 6", FormatDateAny, "050103", "03-01-2005"},
      {"any 8", FormatDateAny, "19991231", "31-12-1999"},
      {"any 7", FormatDateAny, "0501031", ""},
      {"time", FormatTime, "093015", "09:30:15"},
      {"time without seconds", FormatTime, "0930", "09:30:00"},
      {"time hour 24", FormatTime, "2400", ""},
      {"time short", FormatTime, "930", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Format(r.fn, r.text), r.want) << r.what;
  EXPECT_EQ(Format(FormatDateLong, nullptr), "");
  char out[16];
  // Called apart from the table because of its extra argument, which decides whether the dashes
  // are written. The year is expanded to four digits either way.
  EXPECT_TRUE(FormatDateSep(out, sizeof out, "050103", true));
  EXPECT_STREQ(out, "03-01-2005");
  EXPECT_TRUE(FormatDateSep(out, sizeof out, "991231", false));
  EXPECT_STREQ(out, "31121999");
  // Capacity: the exact size fits, one less fails with an empty text.
  EXPECT_EQ(Format(FormatDateLong, "20050103", 11), "03-01-2005");
  // The ten characters of "03-01-2005" and the NUL need 11 bytes.
  EXPECT_EQ(Format(FormatDateLong, "20050103", 10), "");
}

struct UserDate {
  const char* what;
  const char* text;
  const char* want;  // YYMMDD, or null when refused
  bool has_day;
};

// For a text of digits the length picks the form: "105" is month 1 of 2005, while "30105" is day
// 3, month 01, year 05. Forms without a day are stored as day 1 with has_day false, so "2-05"
// becomes "050201". With separators, both must be the same character and no part may be empty.
TEST(DateTimeTest, ParseUserDate) {
  const UserDate rows[] = {
      {"d/m/yy", "3/1/05", "050103", true},
      {"dashes with 4-digit year", "3-1-2005", "050103", true},
      {"no such date", "31-2-2005", nullptr, false},
      {"29 February of a leap year", "29/2/2004", "040229", true},
      {"29 February of a non-leap year", "29/2/2005", nullptr, false},
      {"29 February 2000", "29-2-00", "000229", true},
      {"31 April", "31/4/05", nullptr, false},
      {"mixed separators", "3-1/05", nullptr, false},
      {"three separators", "1/1/1/05", nullptr, false},
      {"month-year", "2-05", "050201", false},
      {"empty part", "3//05", nullptr, false},
      {"trailing separator", "3/1/", nullptr, false},
      {"three-digit year", "3/1/005", nullptr, false},
      {"year before the window", "1/1/1969", nullptr, false},
      {"year after the window", "1/1/2070", nullptr, false},
      {"two-digit year 69", "1/1/69", "690101", true},
      {"two-digit year 70", "1/1/70", "700101", true},
      {"digits MYY", "105", "050101", false},
      {"digits MMYY", "0105", "050101", false},
      {"digits DMMYY", "30105", "050103", true},
      {"digits DDMMYY", "310105", "050131", true},
      {"digits DDMMYY no such day", "310405", nullptr, false},
      {"digits of 2", "15", nullptr, false},
      {"digits of 7", "0101005", nullptr, false},
      {"month 0", "0005", nullptr, false},
      {"month 13", "1305", nullptr, false},
      {"letters", "1/ene/05", nullptr, false},
      {"empty", "", nullptr, false},
  };
  for (const UserDate& r : rows) {
    char text[32];
    // Each row gets a fresh writable copy, because an accepted date replaces the text it was read
    // from.
    std::strcpy(text, r.text);
    DateRec rec;
    bool ok = ParseUserDate(&rec, text, sizeof text);
    EXPECT_EQ(ok, r.want != nullptr) << r.what;
    // After a refusal the record is not looked at; only the text is checked, and it must be
    // unchanged.
    if (!ok || !r.want) {
      EXPECT_STREQ(text, r.text) << r.what << ": a refused text stays";
      continue;
    }
    EXPECT_STREQ(text, r.want) << r.what;
    EXPECT_STREQ(rec.yymmdd, r.want) << r.what;
    EXPECT_EQ(rec.has_day, r.has_day) << r.what;
  }
  // The January 2005 of "0105": day 1, month 1, year 2005, a Saturday.
  char text[8] = "0105";
  DateRec rec;
  ASSERT_TRUE(ParseUserDate(&rec, text, sizeof text));
  EXPECT_EQ(rec.day, 1);
  EXPECT_EQ(rec.month, 1);
  EXPECT_EQ(rec.year, 2005);
  // Week days count from 0 for Sunday, which makes Saturday 6.
  EXPECT_EQ(rec.week_day, 6);
  // A buffer of less than 7 bytes is not rewritten; a null record is fine.
  char small[6] = "3/1/5";
  // The rewritten form needs six digits and a NUL. The date itself is still accepted, here with a
  // one-digit year.
  EXPECT_TRUE(ParseUserDate(nullptr, small, sizeof small));
  EXPECT_STREQ(small, "3/1/5");
}

// Digits alone are read as HMM, HHMM, HMMSS or HHMMSS by their length, so "930" is 09:30:00 and
// "12" is refused. With ':' there are two or three parts, and one-digit parts are padded: "9:30:5"
// gives "093005". Missing seconds become 00.
TEST(DateTimeTest, ParseUserTime) {
  struct {
    const char* text;
    const char* want;
  } rows[] = {
      {"930", "093000"},    {"0930", "093000"},   {"93015", "093015"},  {"235959", "235959"},
      {"9:30", "093000"},   {"9:30:5", "093005"}, {"24:00", nullptr},   {"2400", nullptr},
      {"12:60", nullptr},   {"120060", nullptr},  {"1:2:3:4", nullptr}, {"12", nullptr},
      {"1234567", nullptr}, {"123:00", nullptr},  {"12:", nullptr},     {"12.30", nullptr},
  };
  for (const auto& r : rows) {
    char text[16];
    std::strcpy(text, r.text);
    TimeRec rec;
    bool ok = ParseUserTime(&rec, text, sizeof text);
    EXPECT_EQ(ok, r.want != nullptr) << r.text;
    if (ok && r.want) {
      EXPECT_STREQ(text, r.want) << r.text;
    }
  }
  char text[8] = "9:30:15";
  TimeRec rec;
  // The capacity given is 6 although the array has 8 bytes: one less than "093015" needs with its
  // NUL. The text must stay while the record is still filled in.
  ASSERT_TRUE(ParseUserTime(&rec, text, 6));
  EXPECT_STREQ(text, "9:30:15");
  EXPECT_EQ(rec.hour, 9);
  EXPECT_EQ(rec.second, 15);
  EXPECT_STREQ(rec.hhmmss, "093015");
}

// DateExists answers 0 for a real date and -1 otherwise. The years 1900 and 2000 test the century
// rule: only a century divisible by 400 has a 29 February.
TEST(DateTimeTest, CalendarHelpers) {
  struct {
    int d, m, y, want;
  } exists[] = {
      {29, 2, 2004, 0},   {29, 2, 2005, -1}, {29, 2, 1900, -1}, {29, 2, 2000, 0}, {31, 12, 2069, 0},
      {31, 11, 2005, -1}, {0, 1, 2005, -1},  {1, 13, 2005, -1}, {1, 0, 2005, -1},
  };
  for (const auto& r : exists)
    EXPECT_EQ(DateExists(r.d, r.m, r.y), r.want) << r.d << "/" << r.m << "/" << r.y;

  DateRec a, b;
  // Year 0 is taken as 2000, not as a literal year.
  MakeDate(&a, 3, 1, 0);
  EXPECT_EQ(a.year, 2000);
  EXPECT_STREQ(a.yymmdd, "000103");
  MakeDate(&a, 1, 3, 2004);
  MakeDate(&b, 28, 2, 2004);
  // By the calendar these dates are two days apart, with 29 February 2004 between them; the
  // expected result is 1.
  EXPECT_EQ(DayDifference(a, b), 1);  // leap days are not counted
  MakeDate(&b, 1, 3, 2003);
  // This span also contains 29 February 2004, so 366 real days count as 365. The result is the
  // first date minus the second, and swapping them changes the sign.
  EXPECT_EQ(DayDifference(a, b), 365);
  EXPECT_EQ(DayDifference(b, a), -365);

  DateRec s;
  // This parser takes MMYY or DDMMYY. The three-digit "105", which ParseUserDate accepts, is
  // refused below.
  ASSERT_TRUE(ParseShortDate(&s, "0105"));
  EXPECT_EQ(s.day, 1);
  EXPECT_FALSE(s.has_day);
  ASSERT_TRUE(ParseShortDate(&s, "150699"));
  EXPECT_EQ(s.year, 1999);
  EXPECT_TRUE(s.has_day);
  EXPECT_FALSE(ParseShortDate(&s, "320105"));
  EXPECT_FALSE(ParseShortDate(&s, "1305"));
  EXPECT_FALSE(ParseShortDate(&s, "105"));
}

// Stands for Monday, 3 January 2005, 09:05:07. In std::tm years count from 1900 and months from 0,
// hence the subtraction and the month 0.
void FixedClock(std::tm* now) {
  *now = std::tm{};
  now->tm_year = 2005 - 1900;
  now->tm_mon = 0;
  now->tm_mday = 3;
  now->tm_wday = 1;
  now->tm_hour = 9;
  now->tm_min = 5;
  now->tm_sec = 7;
}

TEST(DateTimeTest, TodayAndNowReadTheClock) {
  SetClock(FixedClock);
  DateRec d;
  Today(&d);
  EXPECT_STREQ(d.yymmdd, "050103");
  EXPECT_EQ(d.week_day, 1);
  TimeRec t;
  Now(&d, &t);
  EXPECT_STREQ(t.hhmmss, "090507");
  EXPECT_EQ(d.year, 2005);
  // The clock setting is shared, so the fixed one must not remain for later tests. A year of at
  // least 2020 shows that Today no longer gets 2005.
  SetClock(nullptr);
  Today(&d);
  EXPECT_GE(d.year, 2020);
}

// Six-digit dates compare by their windowed year, so "690101" (2069) comes after "700101" (1970).
// An empty text sorts before a date, and the year-month forms ignore what follows the month:
// "050199" equals "0501".
TEST(DateTimeTest, CompareAndSwap) {
  struct {
    int (*fn)(const char*, const char*);
    const char* a;
    const char* b;
    int want;
  } rows[] = {
      {CompareYYMMDD, "991231", "000101", -1},
      {CompareYYMMDD, "690101", "700101", 1},
      {CompareYYMMDD, "050103", "050103", 0},
      {CompareYYMMDD, "", "000101", -1},
      {CompareYYMMDD, "", "", 0},
      {CompareYYMMDD, "050101", nullptr, 1},
      {CompareYYMM, "050199", "0501", 0},
      {CompareYYMM, "0502", "0501", 1},
      {CompareYYYYMMDD, "19991231", "20000101", -1},
      {CompareYYYYMM, "200501xx", "200501", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.fn(r.a, r.b), r.want) << r.a << " " << (r.b ? r.b : "null");

  char a[8] = "beta", b[8] = "ALFA";
  EXPECT_TRUE(SwapIfAfterText(a, b, sizeof a));
  EXPECT_STREQ(a, "ALFA");
  EXPECT_STREQ(b, "beta");
  // The texts are in order after the first call, so a second call must leave them alone and return
  // false.
  EXPECT_FALSE(SwapIfAfterText(a, b, sizeof a));
  char e[8] = "", f[8] = "x";
  // "x" would sort after an empty text, yet no swap is expected when the second text is empty.
  EXPECT_FALSE(SwapIfAfterText(f, e, sizeof e));
  // As plain text "000101" is the lower one; the swap happens because 2000 follows 1999. Seven
  // bytes hold the six digits and the NUL.
  char d1[7] = "000101", d2[7] = "991231";
  EXPECT_TRUE(SwapIfAfterYYMMDD(d1, d2, sizeof d1));
  EXPECT_STREQ(d1, "991231");
  char l1[9] = "20000101", l2[9] = "19991231";
  EXPECT_TRUE(SwapIfAfterYYYYMMDD(l1, l2, sizeof l1));
  EXPECT_STREQ(l1, "19991231");
}

}  // namespace
}  // namespace velor::util
