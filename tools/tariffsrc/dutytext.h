// The stored duty texts of FILE-D and CFILE-D records, from their structured
// parts. CheckDutyRecord/CheckCanaryRecord refuse, with a message naming the
// part at fault, a model the syntax cannot carry or that names what the
// source does not hold; the Compose functions hand the model to the duty
// library's duty-text builder, which writes the stored syntax.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tariff/origins.h"

namespace velor::tariffsrc {

// One summand of a sum, in the stored texts' units: a percentage, a levy code
// or an amount per unit.
struct Summand {
  enum Kind { kPercent, kLevy, kAmount };
  Kind kind = kPercent;
  std::string number;     // digits, optionally "," and digits; empty for a levy
  char code = 0;          // unit (amount) or levy code (levy): an ASCII letter
  std::string qualifier;  // "(...)" of at most 4 characters, or empty
  bool flagged = false;   // the "@" mark
};
// 1..4 summands: percentages first, then levy codes, then amounts (the only
// order the stored syntax reads back).
using Sum = std::vector<Summand>;

struct Bound {
  int kind = 1;  // 1 "mp", 2 "MP" (maximum), 3 "me", 4 "ME"
  Sum base;      // empty: written as a blank, read as "0"
  Sum final;
};

struct DutyLine {
  char origin = 'T';          // C, E, M, L, T, 1 or 2
  std::string digits = "00";  // the line's two digit characters
  bool y_flag = false;
  std::string order;          // six digits, or empty
  std::vector<int> notes;     // at most 10
  Sum base;                   // empty: read as "0"
  Sum final;                  // never empty
  std::vector<Bound> bounds;  // at most 2
};

// An item of a group's section: "!" countries, "%" prefix and countries, or
// "&" a one-letter code; each names a line by its index.
struct GroupItem {
  char type = '!';
  std::string prefix;                  // "%" only: two characters
  std::vector<std::string> countries;  // two-letter codes ("!" and "%")
  char code = 0;                       // "&" only
  int line = 0;
};

struct Group {
  int main = -1;  // index of the main line, -1 for none
  std::vector<GroupItem> items;
};

// The origin letters of the seven groups, in section order (the duty
// library's letters).
inline constexpr const auto& kGroupLetters = tariff::kDutyOriginLetters;

struct DutyRecord {
  std::string r_text;                 // text of a leading "r" field, or empty for none
  std::array<std::string, 5> fields;  // fields 1..5 (3..5: trade regimes)
  std::string franchise;              // "" or exactly "@" and two flag characters
  std::string export_regime;          // text after "RCE", "" for none
  bool has_export = false;
  std::string unit;    // field 6
  std::string vat;     // field 7
  std::string excise;  // field 8
  std::vector<DutyLine> lines;
  std::array<Group, 7> groups;
};

struct CanaryItem {
  char type = '&';  // '&' or '%'
  std::string prefix;
  std::vector<std::string> countries;
  char code = 0;
};

struct CanaryLine {
  DutyLine line;
  std::vector<CanaryItem> items;  // at least one, each of the line's origin
};

struct CanaryRecord {
  // excise, trade regimes C / E-M-L / T-1-2, APIC, IGIC, AIEM C, AIEM E,
  // AIEM of the other groups.
  std::array<std::string, 9> fields;
  std::vector<CanaryLine> lines;
};

// "" when the record can be written, else what is wrong with it.
std::string CheckDutyRecord(const DutyRecord& record);
std::string CheckCanaryRecord(const CanaryRecord& record);

// The text that follows the record's key and REF (FILE-D) or its key
// (CFILE-D), written by the duty library's own duty-text builder
// (tools/dutytext), so that the project has one serialiser of the syntax.
// False with `why` when that builder refuses the record. `main_lines` is the
// line count of the code's main record (both share 100 lines).
bool ComposeDutyText(const DutyRecord& record, std::string& text, std::string& why);
bool ComposeCanaryText(const CanaryRecord& record, std::size_t main_lines, std::string& text,
                       std::string& why);

}  // namespace velor::tariffsrc
