// The key order: every part type, partial parts, the collation, dates and
// multi-part keys, full length against a prefix.
#include "key_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "sort_seq.h"

namespace velor::engine {
namespace {

using namespace std::string_literals;

// The function-local static lives until the program ends, which matters because Layout stores only
// a bare pointer to its bytes in every collated layout.
const std::array<std::uint8_t, 256>& Spanish() {
  static const std::array<std::uint8_t, 256> table = SpanishTable();
  return table;
}

// Each part is given as offset, length and type. key_length is the sum of the part lengths, so
// {0,2,0}, {2,2,1}, {4,3,0} gives 7. The sum is kept in one byte and would wrap above 255.
KeyLayout Layout(std::initializer_list<idf::KeyPartValue> parts, bool collated = false) {
  KeyLayout k;
  for (const idf::KeyPartValue& p : parts) {
    k.parts[k.part_count++] = p;
    k.key_length = static_cast<std::uint8_t>(k.key_length + p.length);
  }
  k.flags = collated ? idf::kFlagCollated : 0;
  k.collation = collated ? Spanish().data() : nullptr;
  return k;
}

// Bytes past the end of s stay zero and anything longer than the buffer is cut off. Bytes("") is
// therefore all zeros, which the date cases use as the empty date. A plain literal stops at its
// first NUL, so cases with embedded zeros need the s suffix.
KeyBuffer Bytes(const std::string& s) {
  KeyBuffer b{};
  std::memcpy(b.data(), s.data(), std::min(s.size(), b.size()));
  return b;
}
// The low byte goes first: 0x0100 becomes 00 01 and 0x00FF becomes FF 00. Byte order and numeric
// order thus disagree for this pair, which tells the two kinds of comparison apart.
KeyBuffer U16(std::uint16_t v) {
  return Bytes(std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}
KeyBuffer Raw(const void* p, std::size_t n) {
  return Bytes(std::string(static_cast<const char*>(p), n));
}
KeyBuffer I32(std::int32_t v) {
  std::uint8_t b[4];
  idf::Put32(b, static_cast<std::uint32_t>(v));
  return Raw(b, 4);
}
KeyBuffer F32(float v) {
  return Raw(&v, 4);  // little-endian host, as the files are
}
KeyBuffer F64(double v) {
  return Raw(&v, 8);
}

// want is matched exactly, so CompareKey has to return -1, 0 or 1 and not just a value of the
// right sign. Since length 0 stands for the whole key, a comparison over no bytes cannot be a row
// and is checked after the loop.
struct Case {
  const char* what;
  KeyLayout key;
  KeyBuffer s, t;
  std::size_t length;  // 0: the key length
  int want;
};

TEST(KeyCompare, TableOfCases) {
  const KeyLayout text6 = Layout({{0, 6, 0}});
  const KeyLayout spanish6 = Layout({{0, 6, 0}}, true);
  const KeyLayout u16 = Layout({{0, 2, 1}});
  const KeyLayout i32 = Layout({{0, 4, 2}});
  // The text part behind the number shows whether a tie in the number passes on to the next part.
  const KeyLayout f32 = Layout({{0, 4, 3}, {4, 2, 0}});
  const KeyLayout f64 = Layout({{0, 8, 4}, {8, 2, 0}});
  // The four text bytes after the date are there to be ignored: 050101AAAA and 050101BBBB must
  // compare equal.
  const KeyLayout date = Layout({{0, 6, 5}, {6, 4, 0}});
  const KeyLayout month = Layout({{0, 4, 6}});
  const KeyLayout multi = Layout({{0, 2, 0}, {2, 2, 1}, {4, 3, 0}});
  // Overlays rest at offset n on a copy of a. Nothing checks the bounds, so n plus the size of
  // rest must fit in a KeyBuffer.
  auto cat = [](const KeyBuffer& a, std::size_t n, const std::string& rest) {
    KeyBuffer b = a;
    std::memcpy(b.data() + n, rest.data(), rest.size());
    return b;
  };
  // Low byte first, these bytes are a quiet NaN. It is neither less than nor greater than 1.0, so
  // the float part ties and AB against AC gives -1.
  std::uint8_t nan_bits[4] = {0, 0, 0xC0, 0x7F};
  float nan;
  std::memcpy(&nan, nan_bits, 4);
  const std::string a_acute = std::string(1, static_cast<char>(160));  // cp850 á
  const std::string n_tilde = std::string(1, static_cast<char>(164));  // cp850 ñ
  const std::string N_tilde = std::string(1, static_cast<char>(165));  // cp850 Ñ
  const std::string e_grave = std::string(1, static_cast<char>(138));  // cp850 è
  const std::string c_cedil = std::string(1, static_cast<char>(135));  // cp850 ç (not folded)
  const std::string C_cedil = std::string(1, static_cast<char>(128));  // cp850 Ç (not folded)
  const std::string a_ring = std::string(1, static_cast<char>(134));   // cp850 å (not folded)

  // Two-digit years from 70 up count from 1900 and lower ones from 2000, so 691231 (2069) sorts
  // after 700101 (1970). A part cut short by the length is compared as raw bytes: 99 against 00
  // over two bytes gives 1, although 1999 precedes 2000. In the row where the number decides, 00
  // 02 is 512 and FF 01 is 511, so the result is 1 even though the first number byte and the
  // trailing text both point the other way.
  const Case cases[] = {
      {"text equal", text6, Bytes("ABCDEF"), Bytes("ABCDEF"), 0, 0},
      {"text first difference", text6, Bytes("ABCDEF"), Bytes("ABDDEA"), 0, -1},
      {"text bytes are unsigned", text6, Bytes("\x80"), Bytes("A"), 0, 1},
      {"plain text keeps case apart", text6, Bytes("abc"), Bytes("ABC"), 0, 1},
      {"collation folds lower case", spanish6, Bytes("abcdef"), Bytes("ABCDEF"), 0, 0},
      {"collation folds a acute", spanish6, Bytes("C" + a_acute + "MARA"), Bytes("CAMARA"), 0, 0},
      {"collation folds n tilde", spanish6, Bytes("A" + n_tilde + "O"), Bytes("ANO"), 0, 0},
      {"collation folds N tilde", spanish6, Bytes("A" + N_tilde + "O"), Bytes("ANO"), 0, 0},
      {"collation folds e grave", spanish6, Bytes("CAF" + e_grave), Bytes("CAFE"), 0, 0},
      {"c cedilla stays apart", spanish6, Bytes(c_cedil), Bytes("C"), 0, 1},
      {"C cedilla stays apart", spanish6, Bytes(C_cedil), Bytes("C"), 0, 1},
      {"a ring stays apart", spanish6, Bytes(a_ring), Bytes("A"), 0, 1},
      {"collated order after folding", spanish6, Bytes("b"), Bytes("A" + a_acute), 0, 1},
      {"u16 by value, not bytes", u16, U16(0x0100), U16(0x00FF), 0, 1},
      {"u16 equal", u16, U16(513), U16(513), 0, 0},
      {"u16 partial part as bytes", u16, U16(0x0100), U16(0x00FF), 1, -1},
      {"i32 sign", i32, I32(-1), I32(1), 0, -1},
      {"i32 large", i32, I32(70000), I32(-70000), 0, 1},
      {"i32 partial part as bytes", i32, I32(-1), I32(1), 3, 1},
      {"float order", f32, F32(-0.5f), F32(0.25f), 0, -1},
      {"float NaN equal, next part decides", f32, cat(F32(nan), 4, "AB"), cat(F32(1.0f), 4, "AC"),
       0, -1},
      {"float equal, next part", f32, cat(F32(2.0f), 4, "B"), cat(F32(2.0f), 4, "A"), 0, 1},
      {"double order", f64, F64(1e300), F64(-1e300), 0, 1},
      {"double equal, next part", f64, cat(F64(3.5), 8, "A"), cat(F64(3.5), 8, "B"), 0, -1},
      {"date 1999 before 2000", date, Bytes("991231"), Bytes("000101"), 0, -1},
      {"date 2069 after 1970", date, Bytes("691231"), Bytes("700101"), 0, 1},
      {"date month", date, Bytes("050201"), Bytes("050131"), 0, 1},
      {"date day", date, Bytes("050102"), Bytes("050103"), 0, -1},
      {"empty date first", date, Bytes(""), Bytes("700101"), 0, -1},
      {"empty dates equal", date,
       Bytes("\0"
             "XXXXX"
             "AAAA"s),
       Bytes(""), 0, 0},
      {"non-empty after empty", date, Bytes("000101"), Bytes(""), 0, 1},
      {"date ends the comparison", date, Bytes("050101AAAA"), Bytes("050101BBBB"), 0, 0},
      // '0','A' is 10*0 + 17 = 17, so the year is 2017.
      {"non-digit group above 2016", date, Bytes("0A0101"), Bytes("160101"), 0, 1},
      {"non-digit group below 2018", date, Bytes("0A0101"), Bytes("180101"), 0, -1},
      // ' ','5' is 10*(-16) + 5 = -155: below 70, so 2000 - 155.
      {"blank year group", date, Bytes(" 50101"), Bytes("700101"), 0, -1},
      {"year-month", month, Bytes("0512"), Bytes("0601"), 0, -1},
      {"year-month ignores what follows", month, Bytes("0512"), Bytes("0512"), 0, 0},
      {"date partial part as text", date, Bytes("99"), Bytes("00"), 2, 1},
      {"multi-part: first part", multi, cat(Bytes("AB"), 2, ""), cat(Bytes("AC"), 2, ""), 0, -1},
      {"multi-part: number decides", multi, cat(cat(Bytes("AB"), 2, "\x00\x02"s), 4, "AAA"),
       cat(cat(Bytes("AB"), 2, "\xFF\x01"s), 4, "ZZZ"), 0, 1},
      {"multi-part: last part", multi, cat(cat(Bytes("AB"), 2, "\x01\x00"s), 4, "ABC"),
       cat(cat(Bytes("AB"), 2, "\x01\x00"s), 4, "ABD"), 0, -1},
      {"prefix of 2 matches", text6, Bytes("AB"), Bytes("ABX"), 2, 0},
      {"same at full length is less", text6, Bytes("AB"), Bytes("ABX"), 0, -1},
  };
  for (const Case& c : cases) {
    const std::size_t length = c.length == 0 ? c.key.key_length : c.length;
    // The row's text is added to the failure message, as all rows share this one line.
    EXPECT_EQ(CompareKey(c.key, c.s.data(), c.t.data(), length), c.want) << c.what;
    // The order is antisymmetric on every case.
    EXPECT_EQ(CompareKey(c.key, c.t.data(), c.s.data(), length), -c.want) << c.what << " (swapped)";
  }
  // Over no bytes at all everything is equal.
  EXPECT_EQ(CompareKey(text6, Bytes("A").data(), Bytes("B").data(), 0), 0);
}

TEST(KeyCompare, KeyBytesFromARecord) {
  // The parts are listed against their order in the record: the key takes bytes 4 to 6 first, then
  // bytes 0 and 1, giving abc 01 02.
  KeyLayout k = Layout({{4, 3, 0}, {0, 2, 1}});
  std::vector<std::uint8_t> record = {1, 2, 3, 4, 'a', 'b', 'c', 'd'};
  KeyBuffer out;
  // The filler makes any byte that BuildKeyBytes leaves untouched visible, since the tail behind
  // the five key bytes must come out as zeros.
  out.fill(0xEE);
  BuildKeyBytes(k, record, out);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "abc\x01\x02");
  for (std::size_t i = 5; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  // A record shorter than its parts gives zeros, never a read past it.
  std::vector<std::uint8_t> short_record = {9, 9, 9, 9, 'x'};
  // out still holds abc 01 02 from the first call, so the two missing bytes of the first part must
  // be overwritten with zeros, not skipped. The second part lies within the five bytes and is
  // copied whole.
  BuildKeyBytes(k, short_record, out);
  // The explicit length 5 keeps the zeros in the expected string, which would otherwise end after
  // x.
  EXPECT_EQ(std::string(out.begin(), out.begin() + 5), std::string("x\0\0\x09\x09", 5));
}

}  // namespace
}  // namespace velor::engine
