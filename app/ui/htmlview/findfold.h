// Finding text in a viewer's page ignoring case and accents: both sides are
// folded by FoldAccents, one character for one, so a match in the folded
// page is a match at the same place in the page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velor::navi {

// The position of the first match of `text` in `page` at or after `from`,
// or npos (also for an empty text). No wrapping.
std::size_t FindFolded(std::string_view page, std::string_view text, std::size_t from);

// A regular expression (UTF-8, for Qt's cursor search) matching `text`
// under the same folding: each letter becomes the class of every
// Windows-1252 character that folds alike, every other character matches
// itself.
std::string FoldedFindPattern(std::string_view text);

}  // namespace velor::navi
