// Agricultural-element records (FILE-EA): the amounts of one additional
// code and sub-code.
//
//   bytes 0..3  additional code
//   bytes 4..5  sub-code
//   byte  6     "(" when a note number follows: its digits, then ")"
//   then        three amounts separated by "|"
//
// The key is the first 6 bytes. Each amount is at most 32 characters, its
// blanks collapsed (CollapseSpaces), "0" when empty, shown with " Eur.QN".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::tariff {

inline constexpr std::size_t kElemAgrRecordSize = 256;
inline constexpr std::size_t kElemAgrKeyLength = 6;

struct TElemAgrFields {
  std::string Code;        // 4 characters
  std::string SubCode;     // collapsed
  std::int32_t Nota = 0;   // 0 without a note number
  std::string Amounts[3];  // "12,5 Eur.QN"
};

// Decodes `length` bytes of a record (reading stops at a zero byte). False
// for a record shorter than the key or a "(" without its ")".
bool DecodeElemAgr(const unsigned char* record, std::size_t length, TElemAgrFields& fields);

}  // namespace velor::tariff
