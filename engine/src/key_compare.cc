/*
 * Turns a raw record into index key bytes and puts two such keys in order. KeyLayout::From first
 * copies one key's parts, length and flags out of a header; BuildKeyBytes and CompareKey then walk
 * that same part list, so a part is compared at the position where it was written. The text,
 * number and date helpers answer -1, 0 or 1, which lets CompareKey stop at the first nonzero
 * result.
 */
#include "key_compare.h"

#include <cstring>

namespace velor::engine {
namespace {

int Sign(int v) {
  // memcmp promises only the sign of its result, not its size, so it is folded to -1, 0 or 1.
  return (v > 0) - (v < 0);
}

int CompareText(const KeyLayout& key, const std::uint8_t* s, const std::uint8_t* t, std::size_t n) {
  if (key.collation) {
    const std::uint8_t* c = key.collation;
    for (std::size_t i = 0; i < n; ++i)
      if (c[s[i]] != c[t[i]]) return c[s[i]] < c[t[i]] ? -1 : 1;
    return 0;
  }
  return Sign(std::memcmp(s, t, n));
}

// One two-byte group of a date, valued on the raw bytes.
int DateGroup(const std::uint8_t* p) {
  return 10 * (p[0] - '0') + (p[1] - '0');
}

int DateYear(const std::uint8_t* p) {
  const int y = DateGroup(p);
  // A group of 69 gives 2069 and 70 gives 1970, so year 99 (1999) sorts before year 05 (2005).
  return y < 70 ? 2000 + y : 1900 + y;
}

int CompareDate(const std::uint8_t* s, const std::uint8_t* t, bool with_day) {
  const bool s_empty = s[0] == 0, t_empty = t[0] == 0;
  if (s_empty || t_empty) return s_empty == t_empty ? 0 : (s_empty ? -1 : 1);
  if (int d = DateYear(s) - DateYear(t)) return Sign(d);
  if (int d = DateGroup(s + 2) - DateGroup(t + 2)) return Sign(d);
  return with_day ? Sign(DateGroup(s + 4) - DateGroup(t + 4)) : 0;
}

template <typename T>
T Load(const std::uint8_t* p) {
  // Little-endian on disk; assembled bytewise, then reinterpreted.
  std::uint64_t bits = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) bits = (bits << 8) | p[i];
  T v;
  // The value is narrowed to T's own width before the copy; copying straight from the 64-bit word
  // would pick the wrong bytes on a big-endian host.
  if constexpr (sizeof(T) == 2) {
    std::uint16_t b = static_cast<std::uint16_t>(bits);
    std::memcpy(&v, &b, sizeof v);
  } else if constexpr (sizeof(T) == 4) {
    std::uint32_t b = static_cast<std::uint32_t>(bits);
    std::memcpy(&v, &b, sizeof v);
  } else {
    std::memcpy(&v, &bits, sizeof v);
  }
  return v;
}

template <typename T>
int CompareNumber(const std::uint8_t* s, const std::uint8_t* t) {
  const T a = Load<T>(s), b = Load<T>(t);
  return a < b ? -1 : (b < a ? 1 : 0);  // NaN falls through as equal
}

}  // namespace

KeyLayout KeyLayout::From(const idf::Header& header, std::size_t index) {
  KeyLayout k;
  idf::KeyDesc d = header.key(index);
  k.part_count = d.part_count();
  // parts holds kMaxParts entries, so a larger count is cut before the loop writes into the array.
  if (k.part_count > idf::kMaxParts) k.part_count = idf::kMaxParts;
  for (std::size_t i = 0; i < k.part_count; ++i) k.parts[i] = d.part(i);
  k.key_length = d.key_length();
  if (k.key_length > kKeyBytes) k.key_length = kKeyBytes;
  k.flags = d.flags();
  k.collation = (k.flags & idf::kFlagCollated) ? header.collation() : nullptr;
  return k;
}

int CompareKey(const KeyLayout& key, const std::uint8_t* s, const std::uint8_t* t,
               std::size_t length) {
  std::size_t pos = 0;
  std::size_t rem = length < key.key_length ? length : key.key_length;
  for (std::size_t i = 0; i < key.part_count && rem > 0; ++i) {
    const idf::KeyPartValue& part = key.parts[i];
    const std::size_t n = part.length;
    // With an i32 part, then a 10-byte text part, and a length of 6, the number is compared whole,
    // rem becomes 2 and only the first two text bytes count.
    if (rem < n) return CompareText(key, s + pos, t + pos, rem);
    int r = 0;
    // Layouts are checked at open (each type has its one length); a part
    // whose length does not fit its type compares as text, never read past.
    switch (idf::PartLengthFits(part.type, part.length) ? part.type : 0) {
      case 1:
        r = CompareNumber<std::uint16_t>(s + pos, t + pos);
        break;
      case 2:
        r = CompareNumber<std::int32_t>(s + pos, t + pos);
        break;
      case 3:
        r = CompareNumber<float>(s + pos, t + pos);
        break;
      case 4:
        r = CompareNumber<double>(s + pos, t + pos);
        break;
      case 5:
        return CompareDate(s + pos, t + pos, true);
      case 6:
        return CompareDate(s + pos, t + pos, false);
      default:
        r = CompareText(key, s + pos, t + pos, n);
        break;
    }
    if (r != 0) return r;
    pos += n;
    rem -= n;
  }
  return 0;
}

void BuildKeyBytes(const KeyLayout& key, std::span<const std::uint8_t> record, KeyBuffer& out) {
  out.fill(0);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < key.part_count; ++i) {
    const idf::KeyPartValue& part = key.parts[i];
    // pos runs on across the parts, and a part crossing the end of the buffer is clipped: after 90
    // bytes, a 10-byte part gets only its first six in.
    for (std::size_t b = 0; b < part.length && pos < kKeyBytes; ++b, ++pos) {
      const std::size_t at = std::size_t{part.offset} + b;
      out[pos] = at < record.size() ? record[at] : 0;
    }
  }
}

}  // namespace velor::engine
