// The seven origin groups and the three letter sets that name them.
//
// The groups, by index: 0 CEE, 1 EFTA, 2 MEDITERRANEOS, 3 ACP, 4 TER, 5 SPG,
// 6 SPG-Pmd. The duty library's measure records letter them C E M L T 1 2,
// the country table (FILE-P) C E M A T 1 2 (A for ACP, where the duty
// records say L). An order record (FILE-M) that applies to a whole group
// instead of a country names it by a marker: "*" and the duty library's
// letter ("*T", "*1", "*L").
#pragma once

namespace velor::tariff {

inline constexpr int kOriginGroupCount = 7;

// The group index of TER, the group whose main line SPG borrows and to which
// every anti-dumping country belongs.
inline constexpr int kGroupTER = 4;
inline constexpr int kGroupSPG = 5;

inline constexpr const char* kOriginGroupNames[kOriginGroupCount] = {
    "CEE", "EFTA", "MEDITERRANEOS", "ACP", "TER", "SPG", "SPG-Pmd"};

// Letter i names group i.
inline constexpr char kDutyOriginLetters[kOriginGroupCount + 1] = "CEMLT12";
inline constexpr char kCountryOriginLetters[kOriginGroupCount + 1] = "CEMAT12";

// The first byte of an order record's group marker; the letter after it is
// one of kDutyOriginLetters.
inline constexpr char kOrderGroupMarker = '*';

namespace detail {
constexpr int LetterIndex(const char (&letters)[kOriginGroupCount + 1], char letter) {
  for (int i = 0; i < kOriginGroupCount; ++i)
    if (letters[i] == letter) return i;
  return -1;
}
}  // namespace detail

// The group of a letter, or -1 for a letter of no group.
constexpr int DutyOriginGroup(char letter) {
  return detail::LetterIndex(kDutyOriginLetters, letter);
}
constexpr int CountryOriginGroup(char letter) {
  return detail::LetterIndex(kCountryOriginLetters, letter);
}

// The group's name, or "" for an index outside 0..6.
constexpr const char* OriginGroupName(int index) {
  return index >= 0 && index < kOriginGroupCount ? kOriginGroupNames[index] : "";
}

}  // namespace velor::tariff
