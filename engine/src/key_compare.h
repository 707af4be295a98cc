// Key bytes and the key comparison: the one order every search, insert and
// delete of an index tree agrees on.
//
// A key's bytes are its parts copied from the record in part order, no
// separators, zero to 96 bytes (kMaxKeyLength); buffers hold 96 bytes.
//
// Comparing search key S with stored key T over L bytes walks the parts in
// order while L > 0 (n = the part's length):
//   - L < n: the remaining L bytes compare as text, whatever the part's type,
//     and that ends the comparison (numeric parts then compare as bytes,
//     which is not their numeric order; stored trees rely on it);
//   - text (0): the n bytes, each through the header's collation table when
//     the key's collated flag is set, else as plain unsigned bytes;
//   - 1 u16, 2 i32, 3 float, 4 double (little-endian): as numbers; equal and
//     unordered (NaN) values count as equal and the walk goes on;
//   - 5 YYMMDD, 6 YYMM: the date comparison decides the whole result; later
//     parts are never looked at. An empty date (first byte NUL) sorts before
//     any other, two empty dates are equal. Otherwise each two-byte group is
//     valued 10 * (b1 - '0') + (b2 - '0') on the raw bytes (exact on digits,
//     a fixed value for any other byte, the same in every comparison); a
//     year group below 70 is 20xx, else 19xx; then the month and (type 5)
//     the day groups.
// Results are -1, 0 or 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "idf_format.h"

namespace velor::engine {

inline constexpr std::size_t kKeyBytes = 96;
using KeyBuffer = std::array<std::uint8_t, kKeyBytes>;

// What a comparison needs of one key, copied out of the header so that the
// hot path reads no descriptor bytes. `collation` points into the header
// buffer it was made from: valid while that buffer lives (one operation).
struct KeyLayout {
  std::array<idf::KeyPartValue, idf::kMaxParts> parts{};
  std::uint8_t part_count = 0;
  std::uint8_t key_length = 0;
  std::uint8_t flags = 0;
  const std::uint8_t* collation = nullptr;  // nullptr unless the key collates

  bool chained() const { return (flags & idf::kFlagChained) != 0; }
  // Key `index` of `header`. requires: index < key count of a checked header.
  static KeyLayout From(const idf::Header& header, std::size_t index);
};

// Compares `s` with `t` over `length` bytes (at most the key length is
// meaningful; parts beyond it are not looked at). requires: both point to
// at least min(length, key length) readable bytes.
int CompareKey(const KeyLayout& key, const std::uint8_t* s, const std::uint8_t* t,
               std::size_t length);

// Full-length comparison (the key length).
inline int CompareFull(const KeyLayout& key, const std::uint8_t* s, const std::uint8_t* t) {
  return CompareKey(key, s, t, key.key_length);
}

// Builds the key bytes of `record` into `out`: each part's bytes from its
// offset, the rest of the 96 bytes zero. Bytes a short record does not hold
// are zero (never read past the span).
void BuildKeyBytes(const KeyLayout& key, std::span<const std::uint8_t> record, KeyBuffer& out);

}  // namespace velor::engine
