// The test of a stored duty text (the Canary AIEM text among others).
//
// Grammar (blanks may stand between parts and at both ends, never inside a
// number or after "Eur."):
//   number      digits ["," digits]
//   percentage  number "%"
//   amount      number "Eur." (any case) unit-word; the unit word is one or
//               more bytes up to a blank or "+"; then the end or "+"
//   keyword     "ACA" | "AGR" | "DSA" | "daa" | "d2a" | "dah" | "EA" | "E"
//               (tried in this order, case as written), then the end or
//               "(R)" (any case) and the end
//   amount-sum  amount ["+" (amount ["+" keyword] | keyword) | "+" end]
//   duty        percentage ["+" (amount-sum | keyword)] | amount-sum
// Valid: empty, "--", "Exento", a duty, a number alone, "number %".
#pragma once

#include <string_view>

namespace velor::tariff {

bool IsValidDutyText(std::string_view text);

}  // namespace velor::tariff
