// The FILE-E records of extended additional codes, read by chapter ("CE"
// and the chapter's two digits) in key order. After the "CE" of its key a
// record's text is
//
//   start [ "-" end ] ... "|" xyz item ...
//
// start and end are codes of L characters (the code length, blank- or
// zero-padded; each bound compares over its own length cut at a blank /
// "|"); the item is the 7 characters at offsets 3..9 after the first "|":
// additional code (4), country (2, blank for every country) and direction
// (1: "I" imports, "E" exports, "X" both). The text of an item is the
// record "@CE" + item.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velor::tariff {

inline constexpr std::size_t kCodExtItemLength = 7;

enum class CodExtStep {
  kStop,  // the record starts above the code: no later record holds it
  kSkip,  // the record does not apply
  kAdd,   // `item` applies
};

// Whether the country of two-letter code `sigla` exists and belongs to
// origin group `group`.
using CountryInGroup = std::function<bool(const std::string& sigla, int group)>;

// One record's step for the code `key` (the code key's text). `length` is
// the code length L. `countries` (empty: none) keeps only items for every
// country or for one of them; `group` (-1: none) only items for every
// country or for a country of that group; `direction` (0: any) only items
// of that direction or "X".
CodExtStep CodExtRecordStep(std::string_view text, std::string_view key, std::size_t length,
                            int group, char direction, std::string_view countries,
                            const CountryInGroup& in_group, std::string& item);

// By direction, then country, then additional code.
void SortCodExtItems(std::vector<std::string>& items);

}  // namespace velor::tariff
