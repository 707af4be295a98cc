// Lists of two-letter country codes as the duty texts, anti-dumping lists
// and filters hold them: codes separated by commas and blanks ("FR, DE",
// "FR,DE").
#pragma once

#include <string_view>

namespace velor::tariff {

// Whether `code` is one whole code of `list`: a run of characters between
// separators (",", " ") equal to it. Never a substring that spans a
// separator or the middle of a longer run ("FRDE" does not hold "RD" nor
// "FR"). An empty code is never contained. Case is compared as given.
bool CountryListContains(std::string_view list, std::string_view code);

}  // namespace velor::tariff
