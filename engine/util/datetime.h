// Date and time texts. Two-digit years are windowed: below 70 means 20xx,
// else 19xx; accepted years are 1970..2069. Formatters take their out
// capacity in bytes; an empty, invalid or out-of-window input, or a result
// that does not fit, gives an empty text (when capacity > 0) and false.
#pragma once

#include <cstddef>
#include <ctime>

namespace velor::util {

struct DateRec {
  int day = 0;           // 1..31
  int month = 0;         // 1..12
  int year = 0;          // four digits
  bool has_day = false;  // whether the text gave a day (else day is 1)
  int week_day = -1;     // 0 Sunday .. 6 Saturday; -1 when unknown
  char yymmdd[7] = {};   // "YYMMDD"
};

struct TimeRec {
  int hour = 0;
  int minute = 0;
  int second = 0;
  char hhmmss[7] = {};  // "HHMMSS"
};

// "YYrest" -> the year with four digits and the rest ("051231" -> "20051231").
bool ExpandYear(char* out, std::size_t capacity, const char* yy_rest);
// "YYYYMMDD" -> "DD-MM-YYYY"; "YYYYMM" -> "MM-YYYY".
bool FormatDateLong(char* out, std::size_t capacity, const char* yyyymmdd);
// "YYMMDD" -> "DD-MM-" and the year less 1900 before 2000 ("31-12-99"), the
// full year from 2000 ("03-01-2005").
bool FormatDateShort(char* out, std::size_t capacity, const char* yymmdd);
// "YYMMDD" -> "DD-MM-YY".
bool FormatDate2(char* out, std::size_t capacity, const char* yymmdd);
// 6 characters: FormatDateShort; 8 characters: FormatDateLong; else empty.
bool FormatDateAny(char* out, std::size_t capacity, const char* text);
// "YYMMDD" -> "DDMMYYYY", or "DD-MM-YYYY" with `dashes`.
bool FormatDateSep(char* out, std::size_t capacity, const char* yymmdd, bool dashes);
// "HHMMSS" -> "HH:MM:SS"; "HHMM" -> "HH:MM:00".
bool FormatTime(char* out, std::size_t capacity, const char* hhmmss);

// Fills `rec` from "MMYY" (day 1, no day given) or "DDMMYY"; day 1..31,
// month 1..12. False (rec untouched) otherwise.
bool ParseShortDate(DateRec* rec, const char* text);

// A date typed by the user: digits only, 3 (MYY), 4 (MMYY), 5 (DMMYY) or 6
// (DDMMYY) characters, the day 1 when absent; or numbers separated by '-' or
// by '/' (not mixed, one or two separators): day-month-year or month-year,
// the year of 1, 2 (windowed) or 4 digits. The date must exist. On success
// fills `rec` (may be null) and, when `text` is a buffer of at least 7 bytes
// (`capacity`), rewrites it as "YYMMDD".
bool ParseUserDate(DateRec* rec, char* text, std::size_t capacity);

// A time typed by the user: digits only, 3 (HMM), 4 (HHMM), 5 (HMMSS) or 6
// (HHMMSS) characters; or numbers of 1 or 2 digits separated by ':' (one or
// two separators). Hour <= 23, minutes and seconds <= 59. On success fills
// `rec` (may be null) and, with `capacity` >= 7, rewrites `text` as "HHMMSS".
bool ParseUserTime(TimeRec* rec, char* text, std::size_t capacity);

// Fills `rec` with the date and its YYMMDD text; year 0 means 2000.
void MakeDate(DateRec* rec, int day, int month, int year);
// 0 when the calendar has that date, else -1.
int DateExists(int day, int month, int year);
// Days from `b` to `a`, each counted as day + days before the month + year *
// 365 (leap days are not counted).
int DayDifference(const DateRec& a, const DateRec& b);

// The clock read by Today and Now: fills the local broken-down time. Tests
// install their own; null restores the system clock.
using LocalClock = void (*)(std::tm* now);
void SetClock(LocalClock clock);

// The current local date (with its week day); and date and time.
void Today(DateRec* rec);
void Now(DateRec* date, TimeRec* time);

// -1, 0 or 1 by year (windowed for two digits), month and day. An empty (or
// null) text is lower than any other; two empty texts are equal.
int CompareYYMMDD(const char* a, const char* b);
int CompareYYMM(const char* a, const char* b);
int CompareYYYYMMDD(const char* a, const char* b);
int CompareYYYYMM(const char* a, const char* b);

// Swap two fixed-size records of `size` bytes, each starting with a text,
// when both texts are non-empty and the first sorts after the second: by
// case-blind text, by YYMMDD date, by YYYYMMDD date. Returns whether they
// were swapped.
bool SwapIfAfterText(void* a, void* b, std::size_t size);
bool SwapIfAfterYYMMDD(void* a, void* b, std::size_t size);
bool SwapIfAfterYYYYMMDD(void* a, void* b, std::size_t size);

}  // namespace velor::util
