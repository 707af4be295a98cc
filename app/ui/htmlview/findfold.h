// Finding text in a viewer's page ignoring case and accents, as FoldAccents
// folds them, one character for one.
#pragma once

#include <string>
#include <string_view>

namespace velor::navi {

// A regular expression (UTF-8, for Qt's cursor search) matching `text`
// under the same folding: each letter becomes the class of every
// Windows-1252 character that folds alike, every other character matches
// itself.
std::string FoldedFindPattern(std::string_view text);

}  // namespace velor::navi
