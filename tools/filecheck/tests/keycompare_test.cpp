// Key comparison against hand-written expectations: each row states which of
// two stored keys the index must hold first.
#include "filecheck/keycompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filecheck/layout.h"
#include "fixture.h"

namespace {

using fixture::Bytes;
namespace L = filecheck::layout;

// Builds a key definition from parts that lie back to back from offset 0. The key length is the
// sum of the part lengths, so parts of 2, 4 and 2 bytes give an 8-byte key. The Spanish table is
// filled in whether or not the key is collated; only the flag differs between the two kinds.
filecheck::KeyDef Def(std::vector<filecheck::KeyPart> parts, bool collated = false) {
  filecheck::KeyDef d;
  d.parts = std::move(parts);
  for (auto& p : d.parts) d.length += p.length;
  d.collated = collated;
  Bytes t = fixture::SpanishTable();
  std::copy(t.begin(), t.end(), d.collation.begin());
  return d;
}

// Reduces a comparison result to -1, 0 or 1, so the rows depend on its sign and not on its size.
int Sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// One row of the table: two stored keys under a definition of their own, and the order they must
// have.
struct Case {
  const char* what;
  filecheck::KeyDef def;
  Bytes s, t;
  int expected;     // sign of s compared with t
  int length = -1;  // compare length; -1 for the key length
};

// Runs each row in both directions, so a comparison that gives the right sign only for one
// argument order fails too.
TEST(KeyCompare, TableOfCases) {
  auto text = [](int n, bool collated = false) {
    return Def({{0, static_cast<uint8_t>(n), L::kText}}, collated);
  };
  auto date = Def({{0, 6, L::kDate}});
  auto ym = Def({{0, 4, L::kYearMonth}});
  // Makes a one-byte key from a code-page number, for letters outside ASCII.
  auto b1 = [](uint8_t c) { return Bytes{c}; };
  // Six zero bytes. The row with a zero followed by five '9' characters must equal it, so a zero
  // first byte is enough to make a date empty.
  const Bytes empty_date(6, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Several rows pick values that a plain byte comparison would order wrongly. 0x0100 is stored as
  // 00 01 and 0x00FF as FF 00, so byte order would put 0x0100 first. Where the compare length cuts
  // the number to one byte, FF meets 00 and 0x01FF comes out above 0x0200, against their numeric
  // order. The group "7A" gives 7 * 10 + ('A' - '0') = 70 + 17 = 87.
  const Case cases[] = {
      {"plain text compares bytes", text(3), fixture::Text("abc"), fixture::Text("abd"), -1},
      {"plain text: capitals before small letters", text(1), fixture::Text("a"), fixture::Text("B"),
       1},
      {"collated: a folds to A, below B", text(1, true), fixture::Text("a"), fixture::Text("B"),
       -1},
      {"collated: a equals A", text(1, true), fixture::Text("a"), fixture::Text("A"), 0},
      {"collated: 160 (a acute) equals A", text(1, true), b1(160), fixture::Text("A"), 0},
      {"collated: 142 (A umlaut) equals a", text(1, true), b1(142), fixture::Text("a"), 0},
      {"collated: 164 (n tilde) equals N", text(1, true), b1(164), fixture::Text("N"), 0},
      {"collated: 165 (N tilde) below O", text(1, true), b1(165), fixture::Text("O"), -1},
      {"collated: 129 (u umlaut) equals U", text(1, true), b1(129), fixture::Text("u"), 0},
      {"collated: 135 (c cedilla) stays above Z", text(1, true), b1(135), fixture::Text("Z"), 1},
      {"collated: 128 (C cedilla) is not C", text(1, true), b1(128), fixture::Text("C"), 1},
      {"plain: 160 stays above z", text(1), b1(160), fixture::Text("z"), 1},
      {"u16 is little-endian and unsigned", Def({{0, 2, L::kU16}}), fixture::U16(0x0100),
       fixture::U16(0x00FF), 1},
      {"u16 65535 above 1", Def({{0, 2, L::kU16}}), fixture::U16(65535), fixture::U16(1), 1},
      {"i32 negative below positive", Def({{0, 4, L::kI32}}), fixture::I32(-1), fixture::I32(1),
       -1},
      {"i32 -300 below -2", Def({{0, 4, L::kI32}}), fixture::I32(-300), fixture::I32(-2), -1},
      {"i32 256 above 255", Def({{0, 4, L::kI32}}), fixture::I32(256), fixture::I32(255), 1},
      {"f32 -0.0 equals 0.0", Def({{0, 4, L::kF32}}), fixture::F32(-0.0f), fixture::F32(0.0f), 0},
      {"f32 -1.5 below 1.0", Def({{0, 4, L::kF32}}), fixture::F32(-1.5f), fixture::F32(1.0f), -1},
      {"f32 NaN equals anything", Def({{0, 4, L::kF32}}), fixture::F32(nan), fixture::F32(1.0f), 0},
      {"f64 2.5 above 2.25", Def({{0, 8, L::kF64}}), fixture::F64(2.5), fixture::F64(2.25), 1},
      {"f64 -0.0 equals 0.0", Def({{0, 8, L::kF64}}), fixture::F64(-0.0), fixture::F64(0.0), 0},
      {"date 69 is 2069, after 70 (1970)", date, fixture::Text("691231"), fixture::Text("700101"),
       1},
      {"date 00 is 2000, after 99 (1999)", date, fixture::Text("000101"), fixture::Text("991231"),
       1},
      {"date month then day", date, fixture::Text("990230"), fixture::Text("990301"), -1},
      {"date day", date, fixture::Text("990302"), fixture::Text("990301"), 1},
      {"empty date first", date, empty_date, fixture::Text("700101"), -1},
      {"empty date below 69 too", date, fixture::Text("691231"), empty_date, 1},
      {"two empty dates equal", date, empty_date, Bytes{0, '9', '9', '9', '9', '9'}, 0},
      {"non-digit group 7A is 87: 1987 before 1990", date, fixture::Text("7A0101"),
       fixture::Text("900101"), -1},
      {"year-month window", ym, fixture::Text("6912"), fixture::Text("7001"), 1},
      {"year-month has no day", ym, fixture::Text("7001"), fixture::Text("7001"), 0},
      {"a date part ends the comparison", Def({{0, 6, L::kDate}, {6, 1, L::kText}}),
       fixture::Text("700101A"), fixture::Text("700101B"), 0},
      {"parts in order: number, then text", Def({{0, 2, L::kU16}, {2, 2, L::kText}}),
       fixture::Cat({fixture::U16(5), fixture::Text("AB")}),
       fixture::Cat({fixture::U16(5), fixture::Text("AC")}), -1},
      {"a part cut by the length compares as text", Def({{0, 2, L::kU16}}), fixture::U16(0x01FF),
       fixture::U16(0x0200), 1, 1},
      {"a prefix length stops early", text(3), fixture::Text("ABx"), fixture::Text("ABy"), 0, 2},
  };
  for (const Case& c : cases) {
    int length = c.length < 0 ? c.def.length : c.length;
    EXPECT_EQ(Sign(filecheck::CompareKeys(c.def, c.s, c.t, length)), c.expected) << c.what;
    // With the keys swapped the sign must flip, and a row that expects 0 must stay 0. For NaN this
    // means equal from either side.
    EXPECT_EQ(Sign(filecheck::CompareKeys(c.def, c.t, c.s, length)), -c.expected) << c.what;
  }
}

// The float sits between two other parts, at offset 2, so finding the NaN takes the part's offset
// and not just the start of the key.
TEST(KeyCompare, NaNAndText) {
  auto def = Def({{0, 2, L::kText}, {2, 4, L::kF32}, {6, 2, L::kU16}});
  // The second text byte is a control character, which makes the rendering below show its escape.
  Bytes k =
      fixture::Cat({fixture::Text("A\x01"), fixture::F32(std::nanf("")), fixture::U16(0x1234)});
  EXPECT_TRUE(filecheck::HasNaN(def, k));
  // Same definition with an ordinary number in the float part, so the result must come from the
  // value and not from the part's type.
  EXPECT_FALSE(filecheck::HasNaN(
      def, fixture::Cat({fixture::Text("AB"), fixture::F32(1.0f), fixture::U16(1)})));
  // The parts are joined by bars inside one pair of quotes: the control byte as a \x escape, the
  // NaN as its bit pattern and the u16 as four hex digits.
  EXPECT_EQ(filecheck::KeyText(def, k), "\"A\\x01|0x7fc00000|0x1234\"");
  // Code-page-850 bytes come out as UTF-8.
  auto text = Def({{0, 2, L::kText}});
  // Byte 164 is n tilde, C3 B1 in UTF-8. The "o" can follow the \xB1 escape directly because it is
  // not a hex digit; a letter from a to f would be read as part of the escape.
  EXPECT_EQ(filecheck::KeyText(text, Bytes{164, 'o'}), "\"\xC3\xB1o\"");
}

}  // namespace
