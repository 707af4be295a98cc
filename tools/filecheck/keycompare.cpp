/*
 * Orders two keys the way the index does, looks for NaN in float parts and renders a key for fault
 * messages. CompareKeys, HasNaN and KeyText each walk key.parts while tracking a byte position,
 * and each asks TypedLength whether a part may be decoded by its type. A part whose length does
 * not fit its type is handled as plain bytes. Nothing is kept between calls.
 */
#include "filecheck/keycompare.h"

#include <cmath>
#include <cstring>

#include "codepage/codepage.h"
#include "filecheck/layout.h"

namespace filecheck {
namespace {

using layout::U16;
using layout::U32;

int Sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Under collation, different bytes of equal weight tie, so keys that are not byte-identical can
// compare as 0. Without it, bytes compare as unsigned values.
int CompareText(const KeyDef& key, const uint8_t* s, const uint8_t* t, int n) {
  if (key.collated) {
    for (int i = 0; i < n; ++i) {
      int d = key.collation[s[i]] - key.collation[t[i]];
      if (d != 0) return Sign(d);
    }
    return 0;
  }
  return Sign(std::memcmp(s, t, static_cast<size_t>(n)));
}

// A two-character group of a date: exact on digits, and a fixed value for
// any other bytes, so that trees stay ordered whatever the bytes are.
int DateGroup(const uint8_t* p) {
  // Other bytes can tie with digits: "1:" gives 10 + 10 = 20, the same as "20". Two zero bytes
  // give -528.
  return 10 * (p[0] - '0') + (p[1] - '0');
}

int CompareDate(const uint8_t* s, const uint8_t* t, bool with_day) {
  // A zero first byte marks an empty date. It sorts before a filled one, and two empty dates are
  // equal whatever their other bytes hold.
  bool s_empty = s[0] == 0, t_empty = t[0] == 0;
  if (s_empty || t_empty) return s_empty == t_empty ? 0 : s_empty ? -1 : 1;
  auto year = [](const uint8_t* p) {
    int y = DateGroup(p);
    // Two-digit years turn over at 70: "69" is 2069 and "70" is 1970, so "99" sorts before "05".
    return y < 70 ? 2000 + y : 1900 + y;
  };
  if (int d = year(s) - year(t)) return Sign(d);
  if (int d = DateGroup(s + 2) - DateGroup(t + 2)) return Sign(d);
  // A year-month part has only four bytes, so bytes 4 and 5 may be read only when the day is
  // wanted.
  if (with_day) return Sign(DateGroup(s + 4) - DateGroup(t + 4));
  return 0;
}

template <typename T>
int CompareNumbers(T a, T b) {
  // Comparing instead of subtracting avoids overflow at the int32 extremes.
  return a < b ? -1 : b < a ? 1 : 0;  // unordered floats fall through as equal
}

float F32(std::span<const uint8_t> b, size_t off) {
  uint32_t bits = U32(b, off);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double F64(std::span<const uint8_t> b, size_t off) {
  // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  uint64_t bits = U32(b, off) | (static_cast<uint64_t>(U32(b, off + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The part's length matches its type; otherwise it compares as text.
bool TypedLength(const KeyPart& p) {
  switch (p.type) {
    case layout::kText:
      return true;
    case layout::kU16:
      return p.length == 2;
    case layout::kI32:
    case layout::kF32:
    case layout::kYearMonth:
      return p.length == 4;
    case layout::kF64:
      return p.length == 8;
    case layout::kDate:
      return p.length == 6;
    default:
      // An unknown type never counts as typed, so its bytes compare and print as text.
      return false;
  }
}

void AppendHex(std::string& out, uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  char buf[17];
  int n = 0;
  // Digits come out lowest first and are then copied back in reverse; the loop runs at least once,
  // so 0 prints as 0x0.
  do {
    buf[n++] = kDigits[v & 15];
    v >>= 4;
  } while (v != 0);
  out += "0x";
  while (n > 0) out += buf[--n];
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // Three bytes reach U+FFFF, which covers code page 850. U+2500 becomes E2 94 80.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void AppendText(std::string& out, const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) {
    // The backslash is escaped too, as \x5c, so a literal one cannot be mistaken for the start of
    // an escape.
    if (p[i] < 0x20 || p[i] == 0x7F || p[i] == '\\') {
      out += "\\x";
      out += "0123456789abcdef"[p[i] >> 4];
      out += "0123456789abcdef"[p[i] & 15];
    } else {
      AppendUtf8(out, velor::codepage::ToUnicode(velor::codepage::Page::Cp850, p[i]));
    }
  }
}

}  // namespace

int CompareKeys(const KeyDef& key, std::span<const uint8_t> s, std::span<const uint8_t> t,
                int length) {
  size_t pos = 0;
  int rem = length;
  for (const KeyPart& part : key.parts) {
    if (rem <= 0) break;
    int n = part.length;
    if (rem < n || !TypedLength(part) || part.type == layout::kText) {
      int m = rem < n ? rem : n;
      if (int r = CompareText(key, s.data() + pos, t.data() + pos, m)) return r;
      // The cut part used up the remaining length, so the keys are equal as far as they were asked
      // to be compared.
      if (rem < n) return 0;
    } else {
      int r = 0;
      switch (part.type) {
        case layout::kU16:
          r = CompareNumbers(U16(s, pos), U16(t, pos));
          break;
        case layout::kI32:
          r = CompareNumbers(static_cast<int32_t>(U32(s, pos)), static_cast<int32_t>(U32(t, pos)));
          break;
        case layout::kF32:
          r = CompareNumbers(F32(s, pos), F32(t, pos));
          break;
        case layout::kF64:
          r = CompareNumbers(F64(s, pos), F64(t, pos));
          break;
        case layout::kDate:
          // Returns even on a tie, so parts after a date never influence the order.
          return CompareDate(s.data() + pos, t.data() + pos, true);
        case layout::kYearMonth:
          return CompareDate(s.data() + pos, t.data() + pos, false);
      }
      if (r != 0) return r;
    }
    pos += static_cast<size_t>(n);
    rem -= n;
  }
  return 0;
}

// CompareKeys treats NaN as equal to any number, so a comparison cannot reveal one; it has to be
// looked for separately.
bool HasNaN(const KeyDef& key, std::span<const uint8_t> k) {
  size_t pos = 0;
  for (const KeyPart& part : key.parts) {
    // Stops at the first part that is not wholly inside both the key length and the span, which
    // keeps the float reads in bounds.
    if (pos + part.length > static_cast<size_t>(key.length) || pos + part.length > k.size()) break;
    if (TypedLength(part)) {
      if (part.type == layout::kF32 && std::isnan(F32(k, pos))) return true;
      if (part.type == layout::kF64 && std::isnan(F64(k, pos))) return true;
    }
    pos += part.length;
  }
  return false;
}

std::string KeyText(const KeyDef& key, std::span<const uint8_t> k) {
  std::string out = "\"";
  size_t pos = 0;
  size_t end = std::min(k.size(), static_cast<size_t>(key.length));
  bool first = true;
  for (const KeyPart& part : key.parts) {
    if (pos >= end) break;
    if (!first) out += '|';
    first = false;
    size_t n = std::min<size_t>(part.length, end - pos);
    // The range test relies on kU16 to kF64 being consecutive in PartType. A part cut short by the
    // end of the key prints as text.
    bool numeric = TypedLength(part) && n == part.length && part.type >= layout::kU16 &&
                   part.type <= layout::kF64;
    if (numeric) {
      uint64_t v = 0;
      // Reads from the last byte down because values are little-endian: bytes 34 12 give 0x1234.
      // Floats show their bit pattern and a negative kI32 its two's complement.
      for (size_t i = n; i-- > 0;) v = (v << 8) | k[pos + i];
      AppendHex(out, v);
    } else {
      AppendText(out, k.data() + pos, static_cast<int>(n));
    }
    pos += n;
  }
  // Bytes left over after the last part are shown as one more text part.
  if (pos < end) {
    if (!first) out += '|';
    AppendText(out, k.data() + pos, static_cast<int>(end - pos));
  }
  out += '"';
  return out;
}

}  // namespace filecheck
