// The stored text of a FILE-I description line, composed from its parts: the
// indent marks, the displayed text and the markup that the description
// decoder takes out again (bracketed values, note marks, symbols and the
// anti-dumping list). All texts are cp850.
#pragma once

#include <string>
#include <vector>

namespace velor::tariffsrc {

struct DescriptionLine {
  int level = 0;                     // number of indent marks
  std::string text;                  // the displayed text; a line feed becomes backslash-n
  std::vector<int> notes;            // note marks "(n)", each below 2000
  std::vector<std::string> symbols;  // OBS symbol names, "[name]"
  std::string duty;                  // "@der{...}", at most 32 characters
  std::string unit;                  // "@unit{...}", at most 8
  std::string vat;                   // "@iva{...}" rate, with vat_notes at most 32
  std::vector<int> vat_notes;
  std::string prefix;             // "@prefix(...)", at most 64
  std::vector<int> years;         // "@years(...)"
  std::vector<std::string> dump;  // "[DUMP:...]" items
  bool text_optional = false;     // a code line may have an empty text
};

// "" when the parts can be composed so that the decoder gives them back,
// else what is wrong.
std::string CheckDescriptionLine(const DescriptionLine& line);

// The stored text (after the key and REF). Requires: the check gave "".
std::string ComposeDescription(const DescriptionLine& line);

}  // namespace velor::tariffsrc
