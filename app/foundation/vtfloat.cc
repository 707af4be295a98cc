#include "foundation/vtfloat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velor::foundation::detail {
namespace {

constexpr int kMaxDigits = 18;  // significant digits an extended value keeps

// The significant digits of a finite, non-negative value rounded half away
// from zero to `count` digits (1..kMaxDigits), and its decimal exponent:
// value = d.ddd x 10^exp. The C library gives a long expansion (it would
// round ties to even, so the rounding is done here); its radix character,
// which the process locale may change, is skipped.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal Significant(long double value, int count) {
  constexpr int kExpansion = 30;
  char text[80];
  std::snprintf(text, sizeof text, "%.*Le", kExpansion - 1, value);
  Decimal d;
  const char* p = text;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  if (*p) d.exponent = std::atoi(p + 1);
  bool up = static_cast<int>(d.digits.size()) > count && d.digits[count] >= '5';
  d.digits.resize(count, '0');
  if (up) {
    int i = count - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    }
  }
  return d;
}

void StripTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string Exponent(const Decimal& d, char separator, bool sign, int minDigits) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) {
    out += separator;
    out.append(d.digits, 1);
  }
  out += 'E';
  int e = d.exponent;
  if (e < 0) {
    out += '-';
    e = -e;
  } else if (sign) {
    out += '+';
  }
  std::string exp = std::to_string(e);
  if (static_cast<int>(exp.size()) < minDigits) out.append(minDigits - exp.size(), '0');
  return out + exp;
}

// Places the digits d.ddd x 10^exp in fixed form, with at least `decimals`
// decimals (zeros added) and any further digits the rounding kept.
std::string Fixed(const Decimal& d, char separator, int decimals) {
  std::string intPart, fraction;
  if (d.exponent >= 0) {
    std::size_t n = static_cast<std::size_t>(d.exponent) + 1;
    intPart = d.digits.substr(0, n);
    if (intPart.size() < n) intPart.append(n - intPart.size(), '0');
    if (d.digits.size() > n) fraction = d.digits.substr(n);
  } else {
    intPart = "0";
    fraction.assign(static_cast<std::size_t>(-d.exponent - 1), '0');
    fraction += d.digits;
  }
  if (static_cast<int>(fraction.size()) < decimals)
    fraction.append(decimals - fraction.size(), '0');
  return fraction.empty() ? intPart : intPart + separator + fraction;
}

}  // namespace

std::string FloatText(long double value, FloatForm form, int precision, char separator) {
  if (std::isnan(value)) return "NAN";
  value = std::fabs(value);
  if (std::isinf(value)) return "INF";

  if (form == FloatForm::Fixed) {
    int decimals = (precision < 0 || precision > kMaxDigits) ? 2 : precision;
    if (value == 0) return Fixed({"0", 0}, separator, decimals);
    Decimal d = Significant(value, kMaxDigits);
    if (d.exponent + 1 > kMaxDigits) return Exponent(d, separator, true, 3);
    int kept = d.exponent + 1 + decimals;  // digits up to the last decimal
    if (kept <= 0) {
      // Nothing reaches the last decimal, unless rounding carries into it.
      long double unit = std::pow(10.0L, -decimals);
      if (value * 2 >= unit) return Fixed({"1", -decimals}, separator, decimals);
      return Fixed({"0", 0}, separator, decimals);
    }
    if (kept < kMaxDigits) d = Significant(value, kept);
    if (d.exponent + 1 > kMaxDigits) return Exponent(d, separator, true, 3);
    return Fixed(d, separator, decimals);
  }

  int digits = (precision < 0 || precision > kMaxDigits) ? 15 : (precision < 1 ? 1 : precision);
  Decimal d = value == 0 ? Decimal{std::string(digits, '0'), 0} : Significant(value, digits);
  if (form == FloatForm::Exponent) return Exponent(d, separator, true, 3);

  StripTrailingZeros(d.digits);
  if (d.exponent < -4 || d.exponent >= digits) return Exponent(d, separator, false, 0);
  return Fixed(d, separator, 0);
}

}  // namespace velor::foundation::detail
