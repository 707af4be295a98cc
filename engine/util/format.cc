/*
 * Expands printf-style templates with its own parser and number conversion, without calling the C
 * library's printf. FormatCore walks the template and sends its output to two sink functions, so
 * the same parser fills a fixed buffer, a growing malloc'd text or a std::string. Except for %C
 * and unknown letters, the conversions prepare their characters and leave sign, padding and order
 * to EmitField. A sink that returns 0 stops the walk. Progress lives in the caller's FormatOut,
 * and the wrappers differ in how they treat a failed or cut result.
 */
#include "util/format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velor::util {
namespace {

// Longest digit run a float conversion can produce: the integer digits of the
// largest long double (4933) plus 39 decimals, with room to spare.
constexpr int kMaxIntegerDigits = 5000;
constexpr int kFloatBuffer = kMaxIntegerDigits + 64;
constexpr int kMaxPrecision = 39;

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alt = false;
  int width = 0;
  int precision = -1;  // -1: none
  bool size_h = false;
  bool size_l = false;
  bool size_L = false;
};

// Forwards to the sinks and remembers their last answer.
class Emitter {
 public:
  Emitter(FormatOut& out, PutCharsFn put_chars, PutTextFn put_text)
      : out_(out), put_chars_(put_chars), put_text_(put_text) {}

  bool Chars(char c, long n) {
    // An empty run succeeds without calling the sink, so callers can pass a padding of 0 or less
    // unconditionally.
    if (n <= 0) return true;
    last_ = put_chars_(out_, c, static_cast<std::size_t>(n));
    return last_ != 0;
  }
  bool Text(const char* s, std::size_t n) {
    if (n == 0) return true;
    last_ = put_text_(out_, s, n);
    return last_ != 0;
  }
  int last() const { return last_; }

 private:
  FormatOut& out_;
  PutCharsFn put_chars_;
  PutTextFn put_text_;
  // Starts as success, so a template whose conversions print nothing, such as %s with an empty
  // text, does not look like a failure.
  int last_ = 1;
};

char SignChar(const Spec& spec, bool negative) {
  if (negative) return '-';
  if (spec.plus) return '+';
  if (spec.space) return ' ';
  return 0;
}

// Lays out sign, prefix, zero padding and content in a field of spec.width.
// `content_zeros` are zeros between prefix and body (integer precision),
// `tail_zeros` zeros after the body (long float precisions).
// `suffix` (an exponent) follows the tail zeros.
bool EmitField(Emitter& e, const Spec& spec, char sign, const char* prefix, long content_zeros,
               const char* body, std::size_t body_len, long tail_zeros, bool zero_pad,
               const char* suffix = nullptr, std::size_t suffix_len = 0) {
  std::size_t prefix_len = prefix ? std::strlen(prefix) : 0;
  long g = (sign ? 1 : 0) + static_cast<long>(prefix_len) + content_zeros +
           static_cast<long>(body_len) + tail_zeros + static_cast<long>(suffix_len);
  long pad = spec.width > g ? spec.width - g : 0;
  bool zeros = zero_pad && spec.zero && !spec.left;
  // Spaces go before the sign but padding zeros after sign and prefix: %06d of -42 has g = 3 and
  // pad = 3 and gives "-00042", and %#06x of 255 gives "0x00ff". The '-' flag cancels zero
  // padding.
  if (!spec.left && !zeros && !e.Chars(' ', pad)) return false;
  if (sign && !e.Chars(sign, 1)) return false;
  if (prefix_len && !e.Text(prefix, prefix_len)) return false;
  if (zeros && !e.Chars('0', pad)) return false;
  if (!e.Chars('0', content_zeros)) return false;
  if (!e.Text(body, body_len)) return false;
  if (!e.Chars('0', tail_zeros)) return false;
  if (suffix_len && !e.Text(suffix, suffix_len)) return false;
  if (spec.left && !e.Chars(' ', pad)) return false;
  return true;
}

bool EmitInteger(Emitter& e, const Spec& spec, std::uint64_t magnitude, bool negative,
                 bool is_signed, unsigned base, bool upper, bool octal_alt, bool hex_alt) {
  const char* digit_chars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[72];
  int n = 0;
  bool nonzero = magnitude != 0;
  // Zero with an explicit precision of 0 has no digits at all, as in C.
  if (!(magnitude == 0 && spec.precision == 0)) {
    do {
      // Digits come out lowest first, so they are written backwards from the end of buf. 64 bits
      // need at most 22 octal digits, well within its 72 bytes.
      buf[sizeof(buf) - 1 - n++] = digit_chars[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
  }
  const char* body = buf + sizeof(buf) - n;
  long precision_zeros = spec.precision > n ? spec.precision - n : 0;
  if (octal_alt) {
    // A leading 0 unless the first digit already is one.
    bool starts_with_zero = precision_zeros > 0 || (n > 0 && body[0] == '0');
    if (!starts_with_zero) ++precision_zeros;
  }
  const char* prefix = nullptr;
  // Zero takes no prefix: %#x of 0 prints "0".
  if (hex_alt && nonzero) prefix = upper ? "0X" : "0x";
  char sign = is_signed ? SignChar(spec, negative) : 0;
  // A given precision turns the '0' flag off: %08.3d of 5 is "005" after five spaces.
  return EmitField(e, spec, sign, prefix, precision_zeros, body, static_cast<std::size_t>(n), 0,
                   spec.precision < 0);
}

bool EmitText(Emitter& e, const Spec& spec, const char* s, bool width_limits) {
  // This text obeys the precision as well, so %.3s of null prints "(nu".
  if (!s) s = "(null)";
  std::size_t limit = SIZE_MAX;
  if (spec.precision >= 0) limit = static_cast<std::size_t>(spec.precision);
  // The length is counted here, not with strlen, so a text without a NUL can be printed when the
  // precision covers it.
  std::size_t len = 0;
  while (len < limit && s[len]) ++len;
  // For %S the width is a maximum too: %5S of "abcdefg" prints "abcde", while "ab" is still padded
  // to 5.
  if (width_limits && spec.width > 0 && static_cast<std::size_t>(spec.width) < len)
    len = static_cast<std::size_t>(spec.width);
  return EmitField(e, spec, 0, nullptr, 0, s, len, 0, false);
}

// Produces decimal digits of a non-negative finite value one at a time: the
// integer digits first (made from the lowest upwards by dividing by 10 and
// reading the fraction, with a 0.01 nudge against representation error), then
// the fraction digits (multiplying by 10).
class DigitSource {
 public:
  explicit DigitSource(long double value) {
    long double ip = std::floor(value);
    fraction_ = value - ip;
    char rev[kMaxIntegerDigits];
    while (ip >= 1 && count_ < kMaxIntegerDigits) {
      ip /= 10;
      long double f = ip - std::floor(ip);
      // For 123 the first division gives 12.3, and (0.3 + 0.01) * 10 = 3.1 is cut to 3; without
      // the nudge a fraction stored as 0.2999... would give 2.
      int d = static_cast<int>((f + 0.01L) * 10);
      rev[count_++] = static_cast<char>('0' + (d < 0 ? 0 : d > 9 ? 9 : d));
      ip = std::floor(ip);
    }
    for (int i = 0; i < count_; ++i) integer_[i] = rev[count_ - 1 - i];
  }
  int integer_digits() const { return count_; }
  const char* integer() const { return integer_; }
  bool fraction_is_zero() const { return fraction_ == 0; }
  char NextFraction() {
    // Each call uses up one digit, so a source can be read only once and in order: 0.25 gives '2',
    // '5', then '0' without end.
    fraction_ *= 10;
    int d = static_cast<int>(fraction_);
    d = d < 0 ? 0 : d > 9 ? 9 : d;
    fraction_ -= d;
    return static_cast<char>('0' + d);
  }

 private:
  char integer_[kMaxIntegerDigits];
  int count_ = 0;
  long double fraction_ = 0;
};

// Rounds the digit run d[0..n) by `next` (the first digit dropped): above 4
// increments from the last digit. Returns true when a carry left the first
// digit (the caller then puts a leading 1).
bool RoundDigits(char* d, int n, char next) {
  // The first dropped digit alone decides, so a half goes up: 0.125 to two decimals is 0.13. "199"
  // becomes "200", while "999" becomes "000" and leaves the carry to the caller.
  if (next <= '4') return false;
  for (int i = n - 1; i >= 0; --i) {
    if (d[i] < '9') {
      ++d[i];
      return false;
    }
    d[i] = '0';
  }
  return true;
}

// Fixed form: the integer digits (0 when none), '.', `precision` decimals.
// Writes into `out` (kFloatBuffer bytes) and returns the length; `all_zero`
// tells whether every digit is 0.
int FixedForm(DigitSource& src, int precision, bool alt, char* out, bool* all_zero) {
  // Digits without the '.', one spare place at the front for a carry.
  char* d = out + 1;
  int n = 0;
  int ni = src.integer_digits();
  if (ni == 0) {
    d[n++] = '0';
  } else {
    std::memcpy(d, src.integer(), static_cast<std::size_t>(ni));
    n = ni;
  }
  int int_len = n;
  for (int i = 0; i < precision; ++i) d[n++] = src.NextFraction();
  char next = src.NextFraction();
  if (RoundDigits(d, n, next)) {
    // Takes the spare front place: 9.99 with one decimal has the digits "99", rounds to "00" with
    // a carry and becomes "100" with two integer digits, thus "10.0".
    --d;
    d[0] = '1';
    ++n;
    ++int_len;
  }
  *all_zero = true;
  for (int i = 0; i < n; ++i)
    if (d[i] != '0') *all_zero = false;
  // Lay out into out[0..]: integer part, '.', decimals.
  char tmp[kFloatBuffer];
  // Assembled in tmp because d points into out, and inserting the point there would overwrite
  // digits not yet copied.
  int len = 0;
  std::memcpy(tmp, d, static_cast<std::size_t>(int_len));
  len = int_len;
  if (precision > 0 || alt) tmp[len++] = '.';
  std::memcpy(tmp + len, d + int_len, static_cast<std::size_t>(n - int_len));
  len += n - int_len;
  std::memcpy(out, tmp, static_cast<std::size_t>(len));
  return len;
}

// Exponent form: one digit, '.', `precision` decimals (the exponent is
// returned through `exponent`, the text has no exponent part yet).
int ExponentForm(DigitSource& src, int precision, bool alt, char* out, int* exponent,
                 bool* all_zero) {
  char d[kMaxPrecision + 4];
  int want = precision + 1;
  int n = 0;
  int ni = src.integer_digits();
  int pos = 0;  // next integer digit to take
  auto next_digit = [&]() -> char {
    if (pos < ni) return src.integer()[pos++];
    return src.NextFraction();
  };
  if (ni > 0) {
    *exponent = ni - 1;
  } else {
    // Skip the leading zeros of the fraction; a zero value has none to skip.
    int zeros = 0;
    char c = '0';
    if (!src.fraction_is_zero()) {
      // The limit ends the search if no digit other than 0 turns up; c is then still '0' and the
      // exponent becomes 0.
      while (zeros < kMaxIntegerDigits) {
        c = src.NextFraction();
        if (c != '0') break;
        ++zeros;
      }
    }
    if (c == '0') {
      *exponent = 0;
    } else {
      *exponent = -(zeros + 1);
      // The search has already taken this digit from the source, so it must be kept here: 0.0052
      // skips 2 zeros, stores '5' and has exponent -3.
      d[n++] = c;
    }
  }
  while (n < want) d[n++] = next_digit();
  char next = next_digit();
  if (RoundDigits(d, n, next)) {
    // 9.99 became 10.0: one digit more before the point, so shift.
    for (int i = n - 1; i > 0; --i) d[i] = d[i - 1];
    // After a carry every digit is '0', so the shift drops only a zero and the count of decimals
    // stays: 9.99 with one decimal gives "1.0" and exponent 1.
    d[0] = '1';
    ++*exponent;
  }
  *all_zero = true;
  for (int i = 0; i < n; ++i)
    if (d[i] != '0') *all_zero = false;
  int len = 0;
  out[len++] = d[0];
  if (precision > 0 || alt) out[len++] = '.';
  std::memcpy(out + len, d + 1, static_cast<std::size_t>(n - 1));
  return len + n - 1;
}

// Writes the exponent part ("e+05") at out[len] and returns the new length.
int AppendExponent(char* out, int len, int exponent, bool upper) {
  out[len++] = upper ? 'E' : 'e';
  out[len++] = exponent < 0 ? '-' : '+';
  int mag = exponent < 0 ? -exponent : exponent;
  char rev[8];
  int n = 0;
  do {
    rev[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag);
  if (n < 2) rev[n++] = '0';
  while (n) out[len++] = rev[--n];
  return len;
}

// Trailing zeros of the decimals, then a trailing '.', removed.
int StripZeros(char* s, int len) {
  // Without a point the zeros belong to the integer: "100" must stay "100".
  if (!std::memchr(s, '.', static_cast<std::size_t>(len))) return len;
  while (len > 0 && s[len - 1] == '0') --len;
  if (len > 0 && s[len - 1] == '.') --len;
  return len;
}

bool EmitFloat(Emitter& e, const Spec& spec, long double value, char conv) {
  bool upper = conv == 'E' || conv == 'G';
  bool negative = std::signbit(value);
  if (std::isnan(value) || std::isinf(value)) {
    const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    // NaN never shows a minus, and infinities and NaN are padded with spaces even with the '0'
    // flag.
    char sign = SignChar(spec, negative && !std::isnan(value));
    return EmitField(e, spec, sign, nullptr, 0, text, 3, 0, false);
  }
  // The l modifier matters for floats here, unlike in C: it raises the default precision from 6 to
  // 14.
  int precision = spec.precision < 0 ? (spec.size_l ? 14 : 6) : spec.precision;
  long extra = 0;
  if (precision > kMaxPrecision) {
    // %.50f prints 39 computed decimals and 11 zeros, which EmitField places before any exponent.
    extra = precision - kMaxPrecision;
    precision = kMaxPrecision;
  }
  long double magnitude = negative ? -value : value;
  DigitSource src(magnitude);
  char out[kFloatBuffer];
  char exp_text[16];
  int exp_len = 0;
  int len = 0;
  bool all_zero = true;
  if (conv == 'f') {
    len = FixedForm(src, precision, spec.alt, out, &all_zero);
  } else if (conv == 'e' || conv == 'E') {
    int exponent = 0;
    len = ExponentForm(src, precision, spec.alt, out, &exponent, &all_zero);
    exp_len = AppendExponent(exp_text, 0, exponent, upper);
  } else {  // g, G
    if (!spec.alt) extra = 0;
    int significant = precision == 0 ? 1 : precision;
    int ni = src.integer_digits();
    // With the default precision, 1234567 has 7 integer digits against 6 significant ones and
    // prints as "1.23457e+06"; 100000 has 6 and stays in fixed form.
    bool exp_form = ni > significant || (ni == 0 && magnitude != 0 && magnitude < 0.0001L);
    int exponent = 0;
    if (exp_form) {
      len = ExponentForm(src, significant - 1, spec.alt, out, &exponent, &all_zero);
    } else {
      // Zero has one significant digit before the point, as in C.
      int decimals = magnitude == 0 ? significant - 1 : significant - ni;
      len = FixedForm(src, decimals, spec.alt, out, &all_zero);
    }
    // The exponent is kept in exp_text, so stripping cannot touch the zero of e+10.
    if (!spec.alt) len = StripZeros(out, len);
    if (exp_form) exp_len = AppendExponent(exp_text, 0, exponent, upper);
  }
  // -0.000 prints as 0.000.
  if (all_zero) negative = false;
  return EmitField(e, spec, SignChar(spec, negative), nullptr, 0, out,
                   static_cast<std::size_t>(len), extra, true, exp_text,
                   static_cast<std::size_t>(exp_len));
}

int ReadNumber(const char*& p) {
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Further digits are skipped once v has nine, so the result fits an int. Without digits the
    // result is 0, which makes %.f mean no decimals.
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  return static_cast<int>(v);
}

// Bounded sink: what fits in out.capacity characters.
int BoundedChars(FormatOut& out, char c, std::size_t n) {
  std::size_t room = out.capacity - out.written;
  std::size_t k = n < room ? n : room;
  std::memset(out.text + out.written, c, k);
  out.written += k;
  // A cut run returns 0, which ends the formatting; the part that fitted stays in the buffer.
  return k == n;
}
int BoundedText(FormatOut& out, const char* s, std::size_t n) {
  if (!s) return 1;
  std::size_t room = out.capacity - out.written;
  std::size_t k = n < room ? n : room;
  std::memcpy(out.text + out.written, s, k);
  out.written += k;
  return k == n;
}

// Growing sink: a malloc'd text of capacity + 1 bytes. The capacity grows to
// the larger of the classic rule (the next multiple of 8 that holds the
// request) and twice the old one, so long outputs stay linear.
bool Grow(FormatOut& out, std::size_t n) {
  if (out.written + n <= out.capacity) return true;
  // Rounds capacity + n up to a multiple of 8: capacity 8 and n = 20 give (27 & ~7) + 8 = 32, and
  // doubling would give only 16.
  std::size_t want = ((out.capacity + n - 1) & ~static_cast<std::size_t>(7)) + 8;
  if (want < out.written + n) want = out.written + n;
  if (want < out.capacity * 2) want = out.capacity * 2;
  // The extra byte, not counted in capacity, is for the NUL that VFormatAlloc writes at the end.
  char* grown = static_cast<char*>(std::realloc(out.text, want + 1));
  // A failed realloc leaves the old block alive, so it is freed here; the null text then tells
  // VFormatAlloc of the failure.
  if (!grown) {
    std::free(out.text);
    out.text = nullptr;
    out.capacity = 0;
    out.written = 0;
    return false;
  }
  out.text = grown;
  out.capacity = want;
  return true;
}
int GrowingChars(FormatOut& out, char c, std::size_t n) {
  if (n == 0) return 1;
  if (!out.text || !Grow(out, n)) return 0;
  std::memset(out.text + out.written, c, n);
  out.written += n;
  return 1;
}
int GrowingText(FormatOut& out, const char* s, std::size_t n) {
  if (n == 0 || !s) return 1;
  if (!out.text || !Grow(out, n)) return 0;
  std::memcpy(out.text + out.written, s, n);
  out.written += n;
  return 1;
}

int StringChars(FormatOut& out, char c, std::size_t n) {
  try {
    static_cast<std::string*>(out.context)->append(n, c);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
int StringText(FormatOut& out, const char* s, std::size_t n) {
  if (!s) return 1;
  try {
    static_cast<std::string*>(out.context)->append(s, n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

}  // namespace

int FormatCore(FormatOut& out, const char* format, va_list ap, PutCharsFn put_chars,
               PutTextFn put_text) {
  // An empty template gives 0 just as a failure does, so a caller that must tell them apart tests
  // for it first, as VFormatString does.
  if (!format || !*format || !put_chars || !put_text) return 0;
  va_list args;
  // Arguments are read from a copy, so the caller's list is left for the caller to end or reuse.
  va_copy(args, ap);
  Emitter e(out, put_chars, put_text);
  const char* p = format;
  bool ok = true;
  while (ok && *p) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      ok = e.Text(p, std::strlen(p));
      break;
    }
    if (!(ok = e.Text(p, static_cast<std::size_t>(pct - p)))) break;
    p = pct + 1;
    Spec spec;
    // Flags, width, precision and size letters, in any order.
    for (bool reading = true; reading && *p;) {
      switch (*p) {
        case ' ':
          spec.space = true;
          ++p;
          break;
        case '+':
          spec.plus = true;
          ++p;
          break;
        case '-':
          spec.left = true;
          ++p;
          break;
        // Reached only for a zero that does not stand inside the digits of a width: in %10d
        // ReadNumber takes both digits.
        case '0':
          spec.zero = true;
          ++p;
          break;
        case '#':
          spec.alt = true;
          ++p;
          break;
        case 'h':
          spec.size_h = true;
          ++p;
          break;
        case 'l':
          spec.size_l = true;
          ++p;
          break;
        case 'L':
          spec.size_L = true;
          ++p;
          break;
        case '*': {
          ++p;
          // Taken here because arguments must be read in the order the template names them. A
          // negative width means '-' with its absolute value, and INT32_MIN, whose absolute value
          // does not fit an int, becomes INT32_MAX.
          int w = va_arg(args, int);
          if (w < 0) {
            spec.left = true;
            w = w == INT32_MIN ? INT32_MAX : -w;
          }
          spec.width = w;
          break;
        }
        case '.': {
          ++p;
          if (*p == '*') {
            ++p;
            int prec = va_arg(args, int);
            spec.precision = prec < 0 ? -1 : prec;
          } else {
            spec.precision = ReadNumber(p);
          }
          break;
        }
        default:
          if (*p >= '1' && *p <= '9') {
            spec.width = ReadNumber(p);
          } else {
            reading = false;
          }
      }
    }
    if (!*p) break;  // a lone '%' at the end prints nothing
    char conv = *p++;
    if (spec.plus) spec.space = false;
    switch (conv) {
      case 'd':
      case 'i':
      case 'D': {
        long long v;
        // A short arrives promoted to int, so it is read as int and then narrowed: %hd of 65537
        // prints 1.
        if (spec.size_l || conv == 'D')
          v = va_arg(args, long);
        else if (spec.size_h)
          v = static_cast<short>(va_arg(args, int));
        else
          v = va_arg(args, int);
        // Negating in unsigned arithmetic also works for the lowest long, whose absolute value no
        // long can hold.
        std::uint64_t mag =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        ok = EmitInteger(e, spec, mag, v < 0, true, 10, false, false, false);
        break;
      }
      case 'u':
      case 'U':
      case 'o':
      case 'O':
      case 'x':
      case 'X': {
        std::uint64_t v;
        if (spec.size_l || conv == 'U' || conv == 'O')
          v = va_arg(args, unsigned long);
        else if (spec.size_h)
          v = static_cast<unsigned short>(va_arg(args, unsigned));
        else
          v = va_arg(args, unsigned);
        unsigned base = (conv == 'o' || conv == 'O') ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
        ok = EmitInteger(e, spec, v, false, false, base, conv == 'X', base == 8 && spec.alt,
                         base == 16 && spec.alt);
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
        ok = EmitInteger(e, spec, v, false, false, 16, false, false, false);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        Spec text_spec = spec;
        text_spec.precision = -1;
        ok = EmitField(e, text_spec, 0, nullptr, 0, &c, 1, 0, false);
        break;
      }
      case 'C': {
        char c = static_cast<char>(va_arg(args, int));
        // The width of %C is a repeat count: %5C with '-' prints "-----".
        ok = e.Chars(c, spec.width > 0 ? spec.width : 1);
        break;
      }
      case 's':
      case 'S':
        ok = EmitText(e, spec, va_arg(args, const char*), conv == 'S');
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        long double v = spec.size_L ? va_arg(args, long double) : va_arg(args, double);
        ok = EmitFloat(e, spec, v, conv);
        break;
      }
      default:
        // An unknown letter prints itself and reads no argument; this is also how %% prints one
        // percent sign.
        ok = e.Chars(conv, 1);
    }
  }
  va_end(args);
  return ok ? e.last() : 0;
}

int VFormatBuf(char* buffer, std::size_t capacity, const char* format, va_list args) {
  if (!buffer || capacity == 0) return 0;
  FormatOut out;
  out.text = buffer;
  // One byte is held back for the NUL, so the write below stays in the buffer even when the text
  // was cut. The return value is the length stored, not the length the full text would need.
  out.capacity = capacity - 1;
  FormatCore(out, format, args, BoundedChars, BoundedText);
  buffer[out.written] = '\0';
  return static_cast<int>(out.written);
}

int FormatBuf(char* buffer, std::size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VFormatBuf(buffer, capacity, format, args);
  va_end(args);
  return n;
}

char* VFormatAlloc(const char* format, va_list args) {
  if (!format) return nullptr;
  FormatOut out;
  out.capacity = 8;
  out.text = static_cast<char*>(std::malloc(out.capacity + 1));
  if (!out.text) return nullptr;
  // The result is not tested: 0 can also mean an empty template, which must give an empty text.
  // Failure shows as a null text. The caller releases the result with std::free.
  FormatCore(out, format, args, GrowingChars, GrowingText);
  if (!out.text) return nullptr;
  out.text[out.written] = '\0';
  return out.text;
}

char* FormatAlloc(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* s = VFormatAlloc(format, args);
  va_end(args);
  return s;
}

std::string VFormatString(const char* format, va_list args) {
  std::string s;
  FormatOut out;
  out.context = &s;
  // A failure clears the string, so no partly built text is returned.
  if (format && *format && !FormatCore(out, format, args, StringChars, StringText)) s.clear();
  return s;
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormatString(format, args);
  va_end(args);
  return s;
}

int VFormatStream(std::FILE* stream, const char* format, va_list args) {
  if (!stream) return 0;
  char* s = VFormatAlloc(format, args);
  if (!s) return 0;
  std::size_t n = std::strlen(s);
  std::size_t written = std::fwrite(s, 1, n, stream);
  std::free(s);
  return static_cast<int>(written);
}

int FormatStream(std::FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VFormatStream(stream, format, args);
  va_end(args);
  return n;
}

int FormatStdout(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VFormatStream(stdout, format, args);
  va_end(args);
  return n;
}

}  // namespace velor::util
