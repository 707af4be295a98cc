// Order numbers (quotas): the FILE-M record and the display texts decoded
// from it.
//
// FILE-M record (the key is the 7 bytes at offset 3, duplicates allowed):
//
//   offset length content
//    0      3     not read
//    3      1     "D"
//    4      6     order number: two digits, then four
//   10      2     two-letter country code, or a group marker ("*T", "*1";
//                 origins.h), compared by the callers ignoring case
//   12      1     a character, taken over unchanged
//   13      2     date 1            15  4  act reference 1
//   19      2     date 2            21  8  journal reference 2   29 4 act 2
//   33      2     date 3            35  8  journal reference 3   43 4 act 3
//   47      2     date 4            49  8  journal reference 4   57 4 act 4
//   61      2     date 5            63  2  date 6                65 2 date 7
//
// A date is 16 bits little-endian: day bits 0-4, month bits 5-8, year bits
// 9-15 (as stored, 0..127); 0 is no date. A journal reference whose first
// byte is "R" or "D" is that kind letter and 7 characters; any other first
// byte starts the text (7 characters show); a first byte 0 is none. An act
// reference whose first byte is "L" or "C" is that kind letter and 3
// characters; otherwise 4 characters of text, of which 3 show. Every field is
// read at its width; bytes past the end of a short record read as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velor::tariff {

// The record's decoded texts, ANSI, each ending in a NUL within its field
// except `character`. The duty entries copy this block for an order that
// FILE-M holds; the duty notes and the order-number window read it.
struct TOrderBlock {
  struct Reference {
    char date[12];
    char journal[17];
    char act[17];
  };
  char order[17];    // "09.4450"
  char country[3];   // "US", "*T"
  char character;    // the byte at offset 12
  char date1[12];    // "15-03-21", or empty
  char act1[17];     // "L-123"
  Reference ref[3];  // references 2, 3 and 4
  char date5[12];
  char date6[12];
  char date7[12];
};
static_assert(sizeof(TOrderBlock) == 224);
static_assert(offsetof(TOrderBlock, country) == 17 && offsetof(TOrderBlock, character) == 20 &&
              offsetof(TOrderBlock, date1) == 21 && offsetof(TOrderBlock, act1) == 33 &&
              offsetof(TOrderBlock, ref) == 50 && sizeof(TOrderBlock::Reference) == 46 &&
              offsetof(TOrderBlock, date5) == 188 && offsetof(TOrderBlock, date6) == 200 &&
              offsetof(TOrderBlock, date7) == 212);

// The record length the order reader reads into.
inline constexpr std::size_t kOrderRecordBuffer = 256;

// The display of an order number from its six digits: "%2S.%4S" ("09.4450").
std::string OrderDisplay(const char* digits);

// A packed date as "%02hd-%02hd-%02hd" of day, month and year; "" for 0.
std::string OrderDateText(std::uint16_t packed);

// Decodes `length` bytes of a FILE-M record into `block` (zero-filled
// first). Returns date 7's packed value, the order's further value.
std::uint16_t DecodeOrderRecord(const unsigned char* record, std::size_t length,
                                TOrderBlock& block);

}  // namespace velor::tariff
