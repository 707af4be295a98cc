/*
 * Cuts a text record from left to right into its key, an optional note number and three amounts.
 */
#include "tariff/elemagr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/routines.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kAmountLength = 32;

std::string Collapsed(std::string_view s) {
  std::string text(s);
  foundation::CollapseSpaces(text.data());
  // The collapse works in place, so the length is taken again from the zero byte.
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

bool DecodeElemAgr(const unsigned char* record, std::size_t length, TElemAgrFields& fields) {
  // Cleared first, but a "(" without its ")" fails with Code and SubCode already filled.
  fields = TElemAgrFields{};
  const char* bytes = reinterpret_cast<const char*>(record);
  const std::string_view text(bytes, record ? strnlen(bytes, length) : 0);
  if (text.size() < kElemAgrKeyLength) return false;
  fields.Code.assign(text.substr(0, 4));
  fields.SubCode = Collapsed(text.substr(4, 2));
  std::size_t at = kElemAgrKeyLength;
  if (at < text.size() && text[at] == '(') {
    const std::size_t close = text.find(')', at + 1);
    if (close == std::string_view::npos) return false;
    std::int64_t n = 0;
    // Stops at the first non-digit, so "(12a)" gives 12; the cap at each step prevents overflow.
    for (std::size_t i = at + 1; i < close && text[i] >= '0' && text[i] <= '9'; ++i)
      n = std::min<std::int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
    fields.Nota = static_cast<std::int32_t>(n);
    at = close + 1;
  }
  std::string_view rest = text.substr(at);
  // Missing amounts become zero: "12,5|3" gives "12,5 Eur.QN", "3 Eur.QN" and "0 Eur.QN".
  for (std::string& amount : fields.Amounts) {
    const std::size_t bar = rest.find('|');
    amount = Collapsed(rest.substr(0, std::min(bar, rest.size())).substr(0, kAmountLength));
    if (amount.empty()) amount = "0";
    amount += " Eur.QN";
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  return true;
}

}  // namespace velor::tariff
