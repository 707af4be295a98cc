// Layout of the lines of the unit list (AN) and the levy list (EX), the two
// FILE-N lists whose lines the duty model reads to name the unit of an amount
// and the text of a levy code. The model's header, which the data builder
// includes to write them, so writer and reader agree on the parts.
//
// A line is tab-separated parts counted from 0; the duty library's list
// reader (AgrGetUnit/AgrGetExac with index i) returns part i + 1, so part p is
// read with index p - 1.
//
//   unit line:  symbol TAB unit text TAB description TAB (empty) TAB unit code
//               part 0: the unit character as a one-letter text ("K")
//               part 1: the text shown after an amount ("kg")
//               part 2: what the unit is ("Kilogramo neto")
//               part 4: the unit character's code as a decimal number ("75")
//   levy line:  symbol TAB levy text TAB description TAB levy code
//               part 1: the text shown for the levy ("AD S/Z")
//               part 3: the levy code character as a one-letter text ("S")
//
// The records are keyed "AN" and "EX" followed by three digits ("AN001").
#pragma once

#include <string>
#include <string_view>

namespace velor::tariff_lines {

inline constexpr int kUnitTextPart = 1;
inline constexpr int kUnitDescriptionPart = 2;
inline constexpr int kUnitCodePart = 4;
inline constexpr int kLevyTextPart = 1;
inline constexpr int kLevyDescriptionPart = 2;
inline constexpr int kLevyCodePart = 3;

inline constexpr std::string_view kUnitListName = "AN";
inline constexpr std::string_view kLevyListName = "EX";

// The fields every line shares: code, text and description, tab-separated.
inline std::string LineStart(char code, std::string_view text, std::string_view description) {
  std::string line(1, code);
  line += '\t';
  line += text;
  line += '\t';
  line += description;
  line += '\t';
  return line;
}

// The lines as stored (cp850 texts given; no tab may be inside them).
inline std::string UnitLine(char unit, std::string_view text, std::string_view description) {
  return LineStart(unit, text, description) + '\t' +
         std::to_string(static_cast<unsigned char>(unit));
}

inline std::string LevyLine(char levy, std::string_view text, std::string_view description) {
  return LineStart(levy, text, description) + levy;
}

}  // namespace velor::tariff_lines
