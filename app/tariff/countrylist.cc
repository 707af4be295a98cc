/*
 * Looks for a code among the separated runs of a list, comparing whole runs from left to right; in
 * "FR, DE" the second run starts at offset 4.
 */
#include "tariff/countrylist.h"

namespace velor::tariff {

bool CountryListContains(std::string_view list, std::string_view code) {
  if (code.empty()) return false;
  std::size_t i = 0;
  while (i < list.size()) {
    const std::size_t start = list.find_first_not_of(", ", i);
    if (start == std::string_view::npos) return false;
    std::size_t end = list.find_first_of(", ", start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == code) return true;
    // Continues at the separator, which the next pass skips.
    i = end;
  }
  return false;
}

}  // namespace velor::tariff
