/*
 * Decides whether one extension record applies to a code key and extracts its item, then orders
 * the collected items. CodExtRecordStep tests the code range first, then country and direction,
 * and fills `item` only when it returns kAdd.
 */
#include "tariff/codextrecords.h"

#include <algorithm>

#include "tariff/countrylist.h"

namespace velor::tariff {

namespace {

std::string_view CutAt(std::string_view s, char c) {
  const std::size_t at = s.find(c);
  return at == std::string_view::npos ? s : s.substr(0, at);
}

// The key over the bound's length against the bound: below 0, 0, above 0.
int CompareOver(std::string_view key, std::string_view bound) {
  // Only the bound's length counts: key "0105990000" equals bound "0105", so an end bound includes
  // all codes below it. An empty bound matches every key.
  return key.substr(0, bound.size()).compare(bound);
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

CodExtStep CodExtRecordStep(std::string_view text, std::string_view key, std::size_t length,
                            int group, char direction, std::string_view countries,
                            const CountryInGroup& in_group, std::string& item) {
  item.clear();
  const std::string_view start = CutAt(text.substr(0, std::min(length, text.size())), ' ');
  const int order = CompareOver(key, start);
  // Stopping instead of skipping suits only records read in ascending order of their start.
  if (order < 0) return CodExtStep::kStop;
  if (order > 0) {
    if (text.size() <= length || text[length] != '-') return CodExtStep::kSkip;
    const std::string_view end = CutAt(text.substr(length + 1, length), '|');
    if (CompareOver(key, end) > 0) return CodExtStep::kSkip;
  }
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos || text.size() < bar + 3 + kCodExtItemLength)
    return CodExtStep::kSkip;
  const std::string_view found = text.substr(bar + 3, kCodExtItemLength);
  const std::string country(found.substr(4, 2));
  // A blank country passes both country filters; otherwise each filter in use must accept it.
  if (!IsBlank(country)) {
    if (!countries.empty() && !CountryListContains(countries, country)) return CodExtStep::kSkip;
    if (group != -1 && !(in_group && in_group(country, group))) return CodExtStep::kSkip;
  }
  const char way = found[6];
  // Direction 0 accepts any record, and a record with 'X' fits any direction.
  if (direction != 0 && way != direction && way != 'X') return CodExtStep::kSkip;
  item.assign(found);
  return CodExtStep::kAdd;
}

void SortCodExtItems(std::vector<std::string>& items) {
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    // Orders by direction, then country, then the first four characters: "C002DEE", "A001FRE",
    // "A001DEX". Items need at least six characters, or substr throws.
    const std::string ka = a.substr(6, 1) + a.substr(4, 2) + a.substr(0, 4);
    const std::string kb = b.substr(6, 1) + b.substr(4, 2) + b.substr(0, 4);
    return ka < kb;
  });
}

}  // namespace velor::tariff
