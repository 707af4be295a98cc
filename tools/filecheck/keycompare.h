// Key comparison and key text, as the index's searches order keys.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace filecheck {

// One part of a key, as stored in the key descriptor.
struct KeyPart {
  uint16_t offset = 0;  // offset of the part in the record
  uint8_t length = 0;   // bytes of the part
  uint16_t type = 0;    // layout::PartType
};

// What the comparison needs of a key.
struct KeyDef {
  std::vector<KeyPart> parts;
  int length = 0;         // key length in bytes
  bool collated = false;  // text bytes go through `collation`
  std::array<uint8_t, 256> collation{};
};

// Compares search key `s` with stored key `t` over `length` bytes:
// negative, 0 or positive. Parts are walked in order; a part only partly
// covered by the remaining length compares as text whatever its type; numbers
// compare as numbers (unordered floats count as equal); a date or year-month
// part decides the whole comparison. Requires: both spans hold `length` bytes.
int CompareKeys(const KeyDef& key, std::span<const uint8_t> s, std::span<const uint8_t> t,
                int length);

// True when a float part of `k` (within the key length) holds a NaN.
bool HasNaN(const KeyDef& key, std::span<const uint8_t> k);

// The key as readable text: text and date parts as code-page-850 text in
// UTF-8 (control bytes as \xNN), numeric parts as hex of their value, parts
// joined by '|'.
std::string KeyText(const KeyDef& key, std::span<const uint8_t> k);

}  // namespace filecheck
