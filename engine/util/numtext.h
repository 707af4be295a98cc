// Number texts. User texts write decimals with ','; values are parsed and
// formatted without the process locale (ParseNumber and this module's own
// formatter), so a program that set a ',' decimal locale gets the same
// results as one in the "C" locale.
//
// Routines that write an out text take its capacity in bytes (with the NUL);
// when the result does not fit they fail, leaving an empty text in `out`
// (when capacity > 0). A null input text counts as empty.
#pragma once

#include <cstddef>

namespace velor::util {

// The double at the start of `text`, without the locale: leading blanks
// (space, tab, CR, LF, VT, FF), an optional sign, digits with one optional
// '.', and an optional exponent (e/E, sign, digits). Hex forms, "inf" and
// "nan" read as 0; no digits read as 0. Overflow gives ±infinity, underflow
// 0. `end` (may be null) receives the position after the number (`text`
// when there is none).
double ParseNumber(const char* text, const char** end = nullptr);

// The value of `text` with its first ',' taken as the decimal point (the
// text is read from a copy of at most 127 characters when it has a ',').
double AtofComma(const char* text);

// Whether every character is a digit (true for an empty text). The two
// names exist side by side in the libraries.
bool IsDigitsOnly(const char* text);
bool AllDigits(const char* text);

// Whether the text is an optional leading '-' followed only by digits and '.'.
bool IsDecimalText(const char* text);

// Canonical decimal text: without ',' or with ',' followed by 1 to 3 digits
// only, a copy with the ',' turned into '.' (kept when `keep_comma`); with ','
// as the last character, a copy without it; otherwise the value (AtofComma)
// with three decimals, its '.' turned into ',' when `keep_comma`.
bool NormalizeDecimal(char* out, std::size_t capacity, const char* text, bool keep_comma);

// The value (AtofComma) with three decimals and '.' ("%.3lf").
bool FormatFixed3(char* out, std::size_t capacity, const char* text);

// The value (AtofComma) with `decimals` decimals and ',' ("%.*lf", '.' -> ',').
bool FormatDecimals(char* out, std::size_t capacity, const char* text, int decimals);

// The value (AtofComma) zero-padded to `integer_digits` + `decimals` digits
// with the '.' removed ("%0*.*lf" of width integer_digits + decimals + 1).
// Returns 1 when the integer part fitted its digits, 0 when it took more,
// -1 (empty `out`) when the result does not fit `capacity`.
int FixedDigits(char* out, std::size_t capacity, const char* text, int integer_digits,
                int decimals);

// An optional sign, then for a text of digits, ',' and '.' only: the '.'
// dropped and the digits before the ',' grouped by three with '.'
// ("1234567,89" -> "1.234.567,89", "-1234" -> "-1.234", "1.234" ->
// "1.234"). Any other text is copied, cut to 32 characters.
bool GroupThousands(char* out, std::size_t capacity, const char* text);
// As GroupThousands, with a leading '*' kept in front; an empty text gives an
// empty result (and true).
bool GroupThousandsStar(char* out, std::size_t capacity, const char* text);

// In place: when `comma` and the text has no ',', its last '.' becomes ','
// first; then every '.' is removed.
void StripPoints(char* text, bool comma);

// Skips to the first digit and reads the digits there into `value` (may be
// null; saturates at INT_MAX; 0 without digits). Returns the position after
// the digits (the end of the text without digits); null for a null text.
const char* ParseDigits(const char* text, int* value);

// 0 when |a - b| < tolerance, else -1 (a < b) or 1.
int CompareDoubles(double a, double b, double tolerance);
// With the tolerance 2.220446049250313e-16.
int CompareDoublesEps(double a, double b);

// `c` minus '0'.
inline int DigitValue(char c) {
  return c - '0';
}

// Versions "major.minor.patch" compared part by part as numbers (missing
// parts 0): 1 when `a` is higher, -1 when lower, 0 when equal; -4 when either
// is null. "8.24" is higher than "8.3".
int CompareVersions(const char* a, const char* b);

}  // namespace velor::util
