// Float texts of vtprintf: the magnitude of an extended value in exponent
// (%e), general (%g) or fixed (%f) form, with a given decimal separator.
#pragma once

#include <string>

namespace velor::foundation::detail {

enum class FloatForm { Exponent, General, Fixed };

// The text of |value|: "NAN", "INF", or the digits in `form`. `precision` is
// the directive's (-1 when none): significant digits for Exponent and
// General (none or above 18: 15), decimals for Fixed (none or above 18: 2).
std::string FloatText(long double value, FloatForm form, int precision, char separator);

}  // namespace velor::foundation::detail
