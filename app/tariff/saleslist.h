// The sales list of the pharmaceutical franchise note (FILE-H "SAL"): the
// prefixes and suffixes that, with the products of the franchise list, name
// their salts, esters and hydrates.
//
// A list whose text holds a tab, a second tab after it and an "@" after that
// is a table: entries of three parts separated by tabs, each entry ended by
// "@". Any other text is a plain list whose entries are separated by "@".
// The parts are HTML by the data's contract and go out unchanged.
#pragma once

#include <string>
#include <string_view>

namespace velor::tariff {

// The list's HTML. A table gets its header and one row per entry up to the
// first incomplete entry (an empty part shows "&nbsp;"). A plain list is the
// text with a final "@" turned into "." and every other "@" into ", ".
std::string FormatSalesList(std::string_view text);

}  // namespace velor::tariff
