/*
 * Reads, checks and rewrites numbers held as text, where the decimal sign may be ',' or '.'. The
 * formatting routines mostly read the text as a double through AtofComma and ParseNumber, print it
 * with the library's own formatter and then swap or drop the point; grouping and short decimals
 * are handled on the text itself, so no rounding occurs there. Results are built in a string first
 * and reach the caller's buffer through one bounded copy, which leaves an empty text rather than a
 * cut one when the buffer is too small.
 */
#include "util/numtext.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "util/format.h"
#include "util/text.h"

namespace velor::util {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Stores `s` in `out` when it fits with its NUL; else leaves `out` empty.
bool Put(char* out, std::size_t capacity, const std::string& s) {
  if (!out || capacity == 0) return false;
  // The added 1 is the NUL: a five-character text needs a capacity of 6.
  if (s.size() + 1 > capacity) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// Rough decimal magnitude of a digit run with an exponent, for out-of-range
// results: positive means too large, otherwise too small.
long Magnitude(const char* begin, const char* mantissa_end, const char* end) {
  long integer_digits = 0;
  long leading_zeros = 0;
  bool seen_nonzero = false;
  bool after_point = false;
  for (const char* p = begin; p < mantissa_end; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    if (*p != '0') seen_nonzero = true;
    if (!after_point) {
      if (seen_nonzero) ++integer_digits;
    } else if (!seen_nonzero) {
      ++leading_zeros;
    }
  }
  long exponent = 0;
  const char* q = mantissa_end;
  if (q < end) {
    ++q;  // e or E
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    // The exponent stops growing once it reaches 100000, so a very long digit run cannot overflow
    // the long.
    for (; q < end; ++q)
      if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
    if (negative) exponent = -exponent;
  }
  // For "1e400" this is 1 + 400 = 401, too large; for "0.001e-400" it is -2 - 400 = -402, too
  // small.
  return (integer_digits > 0 ? integer_digits : -leading_zeros) + exponent;
}

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}

}  // namespace

// Scans the number by hand to find its extent, then lets std::from_chars convert it, which ignores
// the locale. Without any digit the result is 0 and `end` stays at `text`, so a caller can tell
// that from a real zero.
double ParseNumber(const char* text, const char** end) {
  if (end) *end = text;
  if (!text) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading '+'; it is put back on
  // return.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* begin = p;
  int digits = 0;
  while (IsAsciiDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsAsciiDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;
  const char* mantissa_end = p;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // The exponent counts only if a digit follows: "2em" gives 2 with `end` on the 'e'.
    if (IsAsciiDigit(*q)) {
      while (IsAsciiDigit(*q)) ++q;
      p = q;
    }
  }
  double value = 0;
  auto result = std::from_chars(begin, p, value, std::chars_format::general);
  // from_chars leaves `value` unchanged when out of range and does not say in which direction, so
  // Magnitude decides between infinity and zero.
  if (result.ec == std::errc::result_out_of_range) {
    value = Magnitude(begin, mantissa_end, p) > 0 ? HUGE_VAL : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0;
  }
  if (end) *end = p;
  return negative ? -value : value;
}

// "12,5" gives 12.5. The input is const, so a text with a comma is changed in a local copy of at
// most 127 characters.
double AtofComma(const char* text) {
  if (!text) return 0;
  if (!std::strchr(text, ',')) return ParseNumber(text);
  char copy[128];
  std::size_t n = strnlen(text, sizeof copy - 1);
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  if (char* comma = std::strchr(copy, ',')) *comma = '.';
  return ParseNumber(copy);
}

// Null and empty texts pass; a caller that needs at least one digit must check that itself.
bool IsDigitsOnly(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (!IsAsciiDigit(*text)) return false;
  return true;
}

bool AllDigits(const char* text) {
  return IsDigitsOnly(text);
}

bool IsDecimalText(const char* text) {
  if (!text) return true;
  if (*text == '-') ++text;
  for (; *text; ++text)
    if (!IsAsciiDigit(*text) && *text != '.') return false;
  return true;
}

// Without a comma the text is copied unchanged, and a trailing comma is dropped. Up to three
// decimal digits are kept as written, so "12,5" becomes "12.5" without padding; otherwise the
// value is rounded to three: "1,23456" becomes "1.235".
bool NormalizeDecimal(char* out, std::size_t capacity, const char* text, bool keep_comma) {
  std::string s = Text(text);
  std::size_t comma = s.find(',');
  if (comma == std::string::npos) return Put(out, capacity, s);
  if (comma + 1 == s.size()) return Put(out, capacity, s.substr(0, comma));
  std::size_t decimals = s.size() - comma - 1;
  bool short_decimals = decimals <= 3;
  for (std::size_t i = comma + 1; i < s.size() && short_decimals; ++i)
    if (!IsAsciiDigit(s[i])) short_decimals = false;
  if (short_decimals) {
    if (!keep_comma) s[comma] = '.';
    return Put(out, capacity, s);
  }
  std::string v = FormatString("%.3lf", AtofComma(text));
  if (keep_comma)
    for (char& c : v)
      if (c == '.') c = ',';
  return Put(out, capacity, v);
}

bool FormatFixed3(char* out, std::size_t capacity, const char* text) {
  return Put(out, capacity, FormatString("%.3lf", AtofComma(text)));
}

// The formatter always prints '.', hence the swap: "1.5" with 2 decimals becomes "1,50". A null
// text counts as 0.
bool FormatDecimals(char* out, std::size_t capacity, const char* text, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string v = FormatString("%.*lf", decimals, AtofComma(text));
  for (char& c : v)
    if (c == '.') c = ',';
  return Put(out, capacity, v);
}

// Gives a zero-padded field without the point. "12,5" with 5 and 2 digits has width 8, prints as
// "00012.50" and is stored as "0001250". Returns 1 if it fitted, 0 if the value needed more places
// (all its digits are still stored), -1 if `out` was too small.
int FixedDigits(char* out, std::size_t capacity, const char* text, int integer_digits,
                int decimals) {
  if (integer_digits < 0) integer_digits = 0;
  if (decimals < 0) decimals = 0;
  // The point only takes a place when there are decimals.
  int width = integer_digits + decimals + (decimals > 0 ? 1 : 0);
  std::string v = FormatString("%0*.*lf", width, decimals, AtofComma(text));
  int fitted = static_cast<int>(v.size()) <= width ? 1 : 0;
  std::string digits;
  for (char c : v)
    if (c != '.') digits += c;
  if (!Put(out, capacity, digits)) return -1;
  return fitted;
}

// Points already present are removed and set anew; the part from the comma on is kept. A text that
// is not a number is copied, cut to 32 characters.
bool GroupThousands(char* out, std::size_t capacity, const char* text) {
  std::string s = Text(text);
  std::size_t start = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  bool number = start < s.size();
  for (std::size_t i = start; i < s.size() && number; ++i)
    if (!IsAsciiDigit(s[i]) && s[i] != ',' && s[i] != '.') number = false;
  if (!number) return Put(out, capacity, s.substr(0, 32));
  std::string body;
  for (std::size_t i = start; i < s.size(); ++i)
    if (s[i] != '.') body += s[i];
  std::size_t comma = body.find(',');
  std::string integer = body.substr(0, comma);
  std::string rest = comma == std::string::npos ? std::string() : body.substr(comma);
  std::string grouped;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // A point goes in where the digits left are a multiple of three: "1234567,89" gets one with 6
    // left and one with 3 left, giving "1.234.567,89".
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += '.';
    grouped += integer[i];
  }
  return Put(out, capacity, s.substr(0, start) + grouped + rest);
}

bool GroupThousandsStar(char* out, std::size_t capacity, const char* text) {
  if (!text || !*text) return Put(out, capacity, std::string());
  if (*text != '*') return GroupThousands(out, capacity, text);
  if (capacity < 2) return Put(out, capacity, "*");
  if (!GroupThousands(out + 1, capacity - 1, text + 1)) {
    out[0] = '\0';
    return false;
  }
  // Written last, so that a failed grouping leaves the whole output empty and not a lone '*'.
  out[0] = '*';
  return true;
}

void StripPoints(char* text, bool comma) {
  if (!text) return;
  // Has to run before the points are removed: in "1.234.5" the last one becomes the decimal comma,
  // giving "1234,5".
  if (comma && !std::strchr(text, ','))
    if (char* last = std::strrchr(text, '.')) *last = ',';
  RemoveChar(text, '.');
}

// Skips to the first digit run, so a sign is passed over as well: "ab12c" gives 12 and returns a
// pointer to "c". Without digits the value is 0 and the pointer is at the NUL.
const char* ParseDigits(const char* text, int* value) {
  if (!text) return nullptr;
  const char* p = text;
  while (*p && !IsAsciiDigit(*p)) ++p;
  long long v = 0;
  for (; IsAsciiDigit(*p); ++p) {
    v = v * 10 + (*p - '0');
    // Limiting after each digit keeps the next multiplication within long long.
    if (v > INT_MAX) v = INT_MAX;
  }
  if (value) *value = static_cast<int>(v);
  return p;
}

int CompareDoubles(double a, double b, double tolerance) {
  if (std::fabs(a - b) < tolerance) return 0;
  return a < b ? -1 : 1;
}

// The tolerance is absolute. Doubles of 1.0 and above lie at least this far apart, so among them
// only equal values give 0.
int CompareDoublesEps(double a, double b) {
  return CompareDoubles(a, b, 2.220446049250313e-16);
}

// Compares three parts as numbers, so "1.10" is above "1.9". A missing part counts as 0 ("1.2"
// equals "1.2.0") and a fourth is ignored. The -4 for a null text is apart from the -1, 0 and 1 of
// a comparison.
int CompareVersions(const char* a, const char* b) {
  if (!a || !b) return -4;
  for (int part = 0; part < 3; ++part) {
    int x = 0, y = 0;
    const char* pa = a;
    const char* pb = b;
    long long vx = 0, vy = 0;
    while (IsAsciiDigit(*pa)) vx = vx < INT_MAX ? vx * 10 + (*pa++ - '0') : (++pa, vx);
    while (IsAsciiDigit(*pb)) vy = vy < INT_MAX ? vy * 10 + (*pb++ - '0') : (++pb, vy);
    x = static_cast<int>(vx < INT_MAX ? vx : INT_MAX);
    y = static_cast<int>(vy < INT_MAX ? vy : INT_MAX);
    if (x != y) return x > y ? 1 : -1;
    // On to the next part: past the rest of this one and its '.'.
    while (*pa && *pa != '.') ++pa;
    while (*pb && *pb != '.') ++pb;
    // At the end of the text the pointer stays on the NUL, so the remaining parts read as 0.
    a = *pa ? pa + 1 : pa;
    b = *pb ? pb + 1 : pb;
  }
  return 0;
}

}  // namespace velor::util
