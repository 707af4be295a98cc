/*
 * Turns compact digit texts into date and time records and display texts, and back. Formatters
 * check the digits, build the result with FormatString and hand it to Put, so a buffer gets the
 * whole text or an empty one. Parsers reduce their input to numbers and finish in Fill or
 * FillTime, where the canonical six-digit text is made. Today and Now read one replaceable clock
 * pointer, a plain global without a lock. Comparisons widen two-digit years first, and the date
 * swaps build on them.
 */
#include "util/datetime.h"

#include <cstring>
#include <string>

#include "util/format.h"
#include "util/numtext.h"
#include "util/text.h"

namespace velor::util {
namespace {

// Days before each month in a year of 365 days, indexed by month. Slot 0 is 0 too, so
// DayDifference can use it for a month out of range.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

LocalClock g_clock = nullptr;

void SystemClock(std::tm* now) {
  std::time_t t = std::time(nullptr);
  localtime_r(&t, now);
}

// The number of the `n` digits at `s`, or -1 when one is not a digit.
int Number(const char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    // A NUL is not a digit, so a text shorter than n stops the loop at its end and gives -1
    // without reading further. Callers ask for at most 4 digits, which cannot overflow.
    if (!IsAsciiDigit(s[i])) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// The pivot maps 0..99 onto 1970..2069, the same range InWindow accepts: 69 gives 2069 and 70
// gives 1970.
int WindowYear(int yy) {
  return yy < 70 ? 2000 + yy : 1900 + yy;
}
bool InWindow(int year) {
  return year >= 1970 && year <= 2069;
}
bool ValidMonth(int m) {
  return m >= 1 && m <= 12;
}
bool ValidDay(int d) {
  return d >= 1 && d <= 31;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int m, int y) {
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m];
}

// 0 Sunday .. 6 Saturday (Sakamoto's method).
int WeekDay(int d, int m, int y) {
  static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as the end of the previous year, so a leap day falls after all
  // other days of it. For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7
  // = 5, a Friday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Stores `s` in `out` when it fits with its NUL; else leaves it empty.
bool Put(char* out, std::size_t capacity, const std::string& s) {
  if (!out || capacity == 0) return false;
  // An empty text counts as a failure because FormatString returns one when it cannot format.
  if (s.empty() || s.size() + 1 > capacity) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

bool Fail(char* out, std::size_t capacity) {
  if (out && capacity > 0) out[0] = '\0';
  return false;
}

std::size_t Len(const char* s) {
  return s ? std::strlen(s) : 0;
}

// Day, month and windowed year of a "YYMMDD" text; false when invalid.
bool SplitYYMMDD(const char* s, int* d, int* m, int* y) {
  if (Len(s) != 6) return false;
  int yy = Number(s, 2), mm = Number(s + 2, 2), dd = Number(s + 4, 2);
  // Number's -1 fails the month and day ranges by itself; only the year needs its own test. The
  // day is checked against 31, not against the month, and the outputs are written only when all
  // three parts pass.
  if (yy < 0 || !ValidMonth(mm) || !ValidDay(dd)) return false;
  *d = dd;
  *m = mm;
  *y = WindowYear(yy);
  return true;
}

void Fill(DateRec* rec, int d, int m, int y, bool has_day) {
  MakeDate(rec, d, m, y);
  // MakeDate sets has_day to true, so this must come after it.
  rec->has_day = has_day;
}

void FillTime(TimeRec* rec, int h, int mi, int s) {
  rec->hour = h;
  rec->minute = mi;
  rec->second = s;
  FormatBuf(rec->hhmmss, sizeof rec->hhmmss, "%02d%02d%02d", h, mi, s);
}

// Splits `text` at `sep` into at most 3 numbers of 1..max_digits digits (the
// last part may have up to last_max). Returns the count, 0 when malformed.
int SplitNumbers(const char* text, char sep, int* parts, int* digits, int last_max) {
  int count = 0;
  const char* p = text;
  while (true) {
    // Tested before a fourth number is read, so "1-2-3-4" is malformed, while "3-12-2005" gives
    // parts 3, 12, 2005 with digits 1, 2, 4.
    if (count == 3) return 0;
    int n = 0, v = 0;
    while (IsAsciiDigit(p[n])) {
      // Digits past the ninth are counted but not added, which keeps v inside int; the length test
      // below still sees the full count.
      if (n < 9) v = v * 10 + (p[n] - '0');
      ++n;
    }
    if (n == 0 || n > last_max) return 0;
    parts[count] = v;
    digits[count] = n;
    ++count;
    p += n;
    if (*p == '\0') return count;
    if (*p != sep) return 0;
    ++p;
  }
}

// Canonical form of a date text for comparison: the two-digit year widened
// to four digits when `windowed`.
std::string DateKey(const char* s, bool windowed) {
  std::string t = s ? s : "";
  if (windowed && t.size() >= 2 && IsAsciiDigit(t[0]) && IsAsciiDigit(t[1])) {
    // "991231" becomes "19991231" and "051231" becomes "20051231", so plain character order is
    // date order across the century.
    int year = WindowYear((t[0] - '0') * 10 + (t[1] - '0'));
    t = std::to_string(year) + t.substr(2);
  }
  return t;
}

int CompareDateTexts(const char* a, const char* b, bool windowed, std::size_t length) {
  bool ea = !a || !*a, eb = !b || !*b;
  if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
  std::string ka = DateKey(a, windowed), kb = DateKey(b, windowed);
  // The length counts characters after widening: 8 covers year, month and day, 6 leaves the day
  // out.
  int r = std::strncmp(ka.c_str(), kb.c_str(), length);
  return (r > 0) - (r < 0);
}

bool SwapIf(void* a, void* b, std::size_t size,
            int (*compare)(const char*, const char*, std::size_t)) {
  if (!a || !b || size == 0) return false;
  auto* pa = static_cast<char*>(a);
  auto* pb = static_cast<char*>(b);
  if (pa[0] == '\0' || pb[0] == '\0') return false;
  // The texts may fill their records without a NUL.
  std::string ta(pa, strnlen(pa, size)), tb(pb, strnlen(pb, size));
  // Equal texts stay where they are, so repeated passes over a list come to an end.
  if (compare(ta.c_str(), tb.c_str(), size) <= 0) return false;
  for (std::size_t i = 0; i < size; ++i) {
    char c = pa[i];
    pa[i] = pb[i];
    pb[i] = c;
  }
  return true;
}

}  // namespace

bool ExpandYear(char* out, std::size_t capacity, const char* yy_rest) {
  if (Len(yy_rest) < 2) return Fail(out, capacity);
  int yy = Number(yy_rest, 2);
  if (yy < 0) return Fail(out, capacity);
  return Put(out, capacity, FormatString("%d%s", WindowYear(yy), yy_rest + 2));
}

bool FormatDateLong(char* out, std::size_t capacity, const char* yyyymmdd) {
  std::size_t n = Len(yyyymmdd);
  if (n != 8 && n != 6) return Fail(out, capacity);
  // A non-digit makes Number return -1, which falls outside both ranges, so no separate digit test
  // is needed.
  int y = Number(yyyymmdd, 4), m = Number(yyyymmdd + 4, 2);
  if (!InWindow(y) || !ValidMonth(m)) return Fail(out, capacity);
  std::string mm(yyyymmdd + 4, 2);
  if (n == 6) return Put(out, capacity, FormatString("%s-%d", mm.c_str(), y));
  int d = Number(yyyymmdd + 6, 2);
  if (!ValidDay(d)) return Fail(out, capacity);
  std::string dd(yyyymmdd + 6, 2);
  return Put(out, capacity, FormatString("%s-%s-%d", dd.c_str(), mm.c_str(), y));
}

bool FormatDateShort(char* out, std::size_t capacity, const char* yymmdd) {
  int d, m, y;
  if (!SplitYYMMDD(yymmdd, &d, &m, &y)) return Fail(out, capacity);
  std::string dd(yymmdd + 4, 2), mm(yymmdd + 2, 2);
  return Put(out, capacity,
             FormatString("%s-%s-%d", dd.c_str(), mm.c_str(), y < 2000 ? y - 1900 : y));
}

bool FormatDate2(char* out, std::size_t capacity, const char* yymmdd) {
  int d, m, y;
  if (!SplitYYMMDD(yymmdd, &d, &m, &y)) return Fail(out, capacity);
  std::string dd(yymmdd + 4, 2), mm(yymmdd + 2, 2);
  return Put(out, capacity, FormatString("%s-%s-%02d", dd.c_str(), mm.c_str(), y % 100));
}

bool FormatDateAny(char* out, std::size_t capacity, const char* text) {
  std::size_t n = Len(text);
  if (n == 6) return FormatDateShort(out, capacity, text);
  if (n == 8) return FormatDateLong(out, capacity, text);
  return Fail(out, capacity);
}

bool FormatDateSep(char* out, std::size_t capacity, const char* yymmdd, bool dashes) {
  int d, m, y;
  if (!SplitYYMMDD(yymmdd, &d, &m, &y)) return Fail(out, capacity);
  std::string dd(yymmdd + 4, 2), mm(yymmdd + 2, 2);
  const char* sep = dashes ? "-" : "";
  return Put(out, capacity, FormatString("%s%s%s%s%d", dd.c_str(), sep, mm.c_str(), sep, y));
}

bool FormatTime(char* out, std::size_t capacity, const char* hhmmss) {
  std::size_t n = Len(hhmmss);
  if (n != 6 && n != 4) return Fail(out, capacity);
  int h = Number(hhmmss, 2), mi = Number(hhmmss + 2, 2), s = n == 6 ? Number(hhmmss + 4, 2) : 0;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return Fail(out, capacity);
  std::string hh(hhmmss, 2), mm(hhmmss + 2, 2), ss = n == 6 ? std::string(hhmmss + 4, 2) : "00";
  return Put(out, capacity, FormatString("%s:%s:%s", hh.c_str(), mm.c_str(), ss.c_str()));
}

bool ParseShortDate(DateRec* rec, const char* text) {
  std::size_t n = Len(text);
  int d = 1, m, yy;
  if (n == 4) {
    m = Number(text, 2);
    yy = Number(text + 2, 2);
  } else if (n == 6) {
    d = Number(text, 2);
    m = Number(text + 2, 2);
    yy = Number(text + 4, 2);
  } else {
    return false;
  }
  if (!ValidDay(d) || !ValidMonth(m) || yy < 0) return false;
  // The day is not checked against the month: "310205" is accepted as 31 February 2005, and
  // MakeDate sets its week_day to -1. With a null rec the call only validates.
  if (rec) Fill(rec, d, m, WindowYear(yy), n == 6);
  return true;
}

bool ParseUserDate(DateRec* rec, char* text, std::size_t capacity) {
  std::size_t n = Len(text);
  if (n == 0) return false;
  int d = 1, m = 0, y = 0;
  bool has_day = false;
  if (IsDigitsOnly(text)) {
    if (n < 3 || n > 6) return false;
    // The year is the last two digits at every accepted length, so day and month are read from the
    // front: "30105" is 3, 01, 05, that is 3 January 2005.
    int yy = Number(text + n - 2, 2);
    switch (n) {
      case 3:
        m = Number(text, 1);
        break;
      case 4:
        m = Number(text, 2);
        break;
      case 5:
        d = Number(text, 1), m = Number(text + 1, 2);
        break;
      case 6:
        d = Number(text, 2), m = Number(text + 2, 2);
        break;
    }
    has_day = n >= 5;
    y = WindowYear(yy);
  } else {
    bool dash = std::strchr(text, '-') != nullptr, slash = std::strchr(text, '/') != nullptr;
    if (dash == slash) return false;  // neither, or mixed
    int parts[3], digits[3];
    int count = SplitNumbers(text, dash ? '-' : '/', parts, digits, 4);
    if (count < 2) return false;
    // SplitNumbers allowed 4 digits in every part for the sake of the year; day and month are held
    // to 2 here.
    for (int i = 0; i + 1 < count; ++i)
      if (digits[i] > 2) return false;
    int year_digits = digits[count - 1];
    if (year_digits == 3) return false;
    y = year_digits == 4 ? parts[count - 1] : WindowYear(parts[count - 1]);
    m = parts[count - 2];
    if (count == 3) {
      d = parts[0];
      has_day = true;
    }
  }
  // The window test matters for four-digit years, as windowed ones always pass. A missing day is 1
  // here, so DateExists then only judges the month.
  if (!InWindow(y) || DateExists(d, m, y) != 0) return false;
  DateRec parsed;
  Fill(&parsed, d, m, y, has_day);
  if (rec) *rec = parsed;
  if (capacity >= 7) std::memcpy(text, parsed.yymmdd, 7);
  return true;
}

bool ParseUserTime(TimeRec* rec, char* text, std::size_t capacity) {
  std::size_t n = Len(text);
  if (n == 0) return false;
  int h = 0, mi = 0, s = 0;
  if (IsDigitsOnly(text)) {
    // An odd count has a one-digit hour: "930" is 09:30:00 and "93015" is 09:30:15.
    switch (n) {
      case 3:
        h = Number(text, 1), mi = Number(text + 1, 2);
        break;
      case 4:
        h = Number(text, 2), mi = Number(text + 2, 2);
        break;
      case 5:
        h = Number(text, 1), mi = Number(text + 1, 2), s = Number(text + 3, 2);
        break;
      case 6:
        h = Number(text, 2), mi = Number(text + 2, 2), s = Number(text + 4, 2);
        break;
      default:
        return false;
    }
  } else {
    int parts[3], digits[3];
    int count = SplitNumbers(text, ':', parts, digits, 2);
    if (count < 2) return false;
    for (int i = 0; i < count; ++i)
      if (digits[i] > 2) return false;
    h = parts[0];
    mi = parts[1];
    s = count == 3 ? parts[2] : 0;
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  TimeRec parsed;
  FillTime(&parsed, h, mi, s);
  if (rec) *rec = parsed;
  if (capacity >= 7) std::memcpy(text, parsed.hhmmss, 7);
  return true;
}

void MakeDate(DateRec* rec, int day, int month, int year) {
  if (!rec) return;
  if (year == 0) year = 2000;
  rec->day = day;
  rec->month = month;
  rec->year = year;
  rec->has_day = true;
  // WeekDay indexes its table by month, so it runs only for a date that exists.
  rec->week_day = DateExists(day, month, year) == 0 ? WeekDay(day, month, year) : -1;
  // The second modulus brings a negative remainder back into 0..99: year -1 gives 99.
  int yy = ((year % 100) + 100) % 100;
  FormatBuf(rec->yymmdd, sizeof rec->yymmdd, "%02d%02d%02d", yy, month % 100, day % 100);
}

int DateExists(int day, int month, int year) {
  if (year < 1 || !ValidMonth(month) || day < 1) return -1;
  return day <= DaysInMonth(month, year) ? 0 : -1;
}

int DayDifference(const DateRec& a, const DateRec& b) {
  auto days = [](const DateRec& r) {
    int m = ValidMonth(r.month) ? r.month : 0;
    // From 31 December 2004 to 1 January 2005 this is (1 + 0 + 2005 * 365) - (31 + 334 + 2004 *
    // 365) = 1.
    return r.day + kDaysBefore[m] + r.year * 365;
  };
  return days(a) - days(b);
}

void SetClock(LocalClock clock) {
  g_clock = clock;
}

void Today(DateRec* rec) {
  if (!rec) return;
  std::tm now{};
  (g_clock ? g_clock : SystemClock)(&now);
  MakeDate(rec, now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  // The clock's own week day replaces the computed one, so an installed clock has to fill tm_wday;
  // left at zero it reads as Sunday.
  rec->week_day = now.tm_wday;
}

// One clock reading serves both records, so date and time cannot fall on different sides of
// midnight.
void Now(DateRec* date, TimeRec* time) {
  std::tm now{};
  (g_clock ? g_clock : SystemClock)(&now);
  if (date) {
    MakeDate(date, now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    date->week_day = now.tm_wday;
  }
  // tm_sec may be 60 in a leap second; 59 keeps the text within what FormatTime accepts.
  if (time) FillTime(time, now.tm_hour, now.tm_min, now.tm_sec > 59 ? 59 : now.tm_sec);
}

int CompareYYMMDD(const char* a, const char* b) {
  return CompareDateTexts(a, b, true, 8);
}
int CompareYYMM(const char* a, const char* b) {
  return CompareDateTexts(a, b, true, 6);
}
int CompareYYYYMMDD(const char* a, const char* b) {
  return CompareDateTexts(a, b, false, 8);
}
int CompareYYYYMM(const char* a, const char* b) {
  return CompareDateTexts(a, b, false, 6);
}

bool SwapIfAfterText(void* a, void* b, std::size_t size) {
  return SwapIf(a, b, size, [](const char* x, const char* y, std::size_t n) {
    return CompareNoCaseN(x, y, n);
  });
}
bool SwapIfAfterYYMMDD(void* a, void* b, std::size_t size) {
  return SwapIf(a, b, size,
                [](const char* x, const char* y, std::size_t) { return CompareYYMMDD(x, y); });
}
bool SwapIfAfterYYYYMMDD(void* a, void* b, std::size_t size) {
  return SwapIf(a, b, size,
                [](const char* x, const char* y, std::size_t) { return CompareYYYYMMDD(x, y); });
}

}  // namespace velor::util
