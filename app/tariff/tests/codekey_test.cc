/*
 * Checks the code-key functions: the length settings, building and reading keys, their order, the
 * 3-byte REF packing, and the conversion between typed, stored and dotted codes. The settings are
 * global and the functions read them on each call, so a test that changes the code length also
 * changes what its later calls do, and CodeKeyTest restores them around each test. Key lets the
 * case tables spell a key as text, with an optional marker in byte 10, the last byte of an 11-byte
 * key.
 */
#include "tariff/codekey.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/exceptions.h"

namespace velor::tariff {
namespace {

// Every test starts and ends with the start-up settings (10, 10, -1).
class CodeKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { InitCodeSettings(); }
  void TearDown() override { InitCodeSettings(); }
};

// A 12-byte key from its first 12 characters; "#" stands for a zero byte.
struct Key {
  TCodeKey bytes;
  // The marker is an int so that byte 10 can be given values up to 255; -1 keeps what the text put
  // there. Text beyond 12 characters is dropped, and a text of 12 or more leaves no closing zero,
  // which the test of an unterminated key relies on.
  explicit Key(const char* text, int marker = -1) {
    std::memset(bytes, 0, sizeof bytes);
    for (int i = 0; i < kCodeKeySize && text[i]; ++i) bytes[i] = text[i] == '#' ? 0 : text[i];
    if (marker >= 0) bytes[10] = static_cast<char>(marker);
  }
  operator const char*() const { return bytes; }
};

std::string Bytes(const char* p, int n) {
  return std::string(p, n);
}

TEST_F(CodeKeyTest, SettingsAndTheirErrors) {
  EXPECT_EQ(ShortCodeLen(), 10);
  EXPECT_EQ(CodeKeyLen(), 11);
  EXPECT_EQ(DisplayCodeLen(), 10);
  EXPECT_EQ(MaxLevel(), -1);

  // The display length is held to an upper bound only: the first round brings it down to 4, and it
  // stays there while the code length grows back to 10.
  for (int n : {4, 6, 8, 10}) {
    SetCodeLength(n);
    EXPECT_EQ(ShortCodeLen(), n);
    EXPECT_EQ(CodeKeyLen(), n + 1);
    EXPECT_LE(DisplayCodeLen(), n);
  }
  // The display length follows a shorter code length down, not back up.
  InitCodeSettings();
  SetCodeLength(6);
  EXPECT_EQ(DisplayCodeLen(), 6);
  SetCodeLength(10);
  EXPECT_EQ(DisplayCodeLen(), 6);

  for (int bad : {7, 0, -4, 12}) {
    try {
      SetCodeLength(bad);
      ADD_FAILURE() << bad;
    } catch (const foundation::Exception& e) {
      EXPECT_EQ(e.Message(), "Valor inv\xE1lido " + std::to_string(bad) +
                                 " para SetCodeLength.\r\rUse 4, 6, 8 o 10");
    }
  }
  EXPECT_EQ(ShortCodeLen(), 10);

  try {
    SetDisplayCodeLength(5);
    ADD_FAILURE();
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.Message(), "Valor inv\xE1lido 5 para SetDisplayCodeLength.\r\rUse 2, 4, 6, 8 o 10");
  }
  // 10 is a permitted display length as such, but not while codes have 8 digits, so it draws the
  // second message and not the list of values.
  SetCodeLength(8);
  try {
    SetDisplayCodeLength(10);
    ADD_FAILURE();
  } catch (const foundation::Exception& e) {
    EXPECT_EQ(e.Message(),
              "Valor inv\xE1lido 10 para SetDisplayCodeLength.\r\r"
              "Este valor es mayor que ShortCodeLen.");
  }
  SetDisplayCodeLength(2);
  EXPECT_EQ(DisplayCodeLen(), 2);
  SetMaxLevel(3);
  EXPECT_EQ(MaxLevel(), 3);
  InitCodeSettings();
  EXPECT_EQ((std::vector<int>{ShortCodeLen(), CodeKeyLen(), DisplayCodeLen(), MaxLevel()}),
            (std::vector<int>{10, 11, 10, -1}));
}

// The display width is the length of a full code's dotted form at each code
// length; a rejected length leaves it alone.
TEST_F(CodeKeyTest, DisplayWidthFollowsTheCodeLength) {
  EXPECT_EQ(DisplayCodeWidth(), 13);
  // The width is digits plus dots. 4 digits give 01.01 and 6 give 0101.21, with one dot each,
  // because longer codes keep their first four digits together; 10 digits and three dots make 13.
  const struct {
    int codeLength;
    int width;
    const char* digits;
  } cases[] = {
      {4, 5, "0101"},
      {6, 7, "010121"},
      {8, 10, "01012100"},
      {10, 13, "0101210000"},
  };
  for (const auto& c : cases) {
    SetCodeLength(c.codeLength);
    EXPECT_EQ(DisplayCodeWidth(), c.width) << c.codeLength;
    TCodeKey key;
    PadCodeKey(c.digits, c.codeLength, key);
    TDottedCode dotted;
    FormatCode(key, dotted);
    EXPECT_EQ(static_cast<int>(std::strlen(dotted)), c.width) << dotted;
    EXPECT_THROW(SetCodeLength(c.codeLength + 1), foundation::Exception);
    EXPECT_EQ(DisplayCodeWidth(), c.width) << "after a rejected length";
  }
  SetCodeLength(4);
  InitCodeSettings();
  EXPECT_EQ(DisplayCodeWidth(), 13);
}

TEST_F(CodeKeyTest, BuildersFillKeysAndStayInsideThem) {
  // The count is limited by the code length and by the end of the digits, and null digits or a
  // count of zero or less give a blank key, not an error. In each case the key is blank-filled to
  // 11 bytes with a zero after it.
  const struct {
    const char* what;
    const char* digits;
    int count;
    const char* expected;  // 12 bytes
  } cases[] = {
      {"a heading", "0101", 4, "0101       \0"},
      {"a full code", "0101210000", 10, "0101210000 \0"},
      {"count above the code length", "010121000099", 12, "0101210000 \0"},
      {"count beyond the text stops at its zero", "01", 8, "01         \0"},
      {"zero count", "0101", 0, "           \0"},
      {"negative count", "0101", -3, "           \0"},
      {"nil digits", nullptr, 4, "           \0"},
  };
  for (const auto& c : cases) {
    TCodeKey key;
    // Junk goes in first, so that a byte the builder fails to write shows up in the comparison.
    std::memset(key, 'x', sizeof key);
    EXPECT_EQ(PadCodeKey(c.digits, c.count, key), 11) << c.what;
    EXPECT_EQ(Bytes(key, 12), Bytes(c.expected, 12)) << c.what;
  }

  TCodeKey key;
  // Chapter and heading are written as two digits each, and heading 0 leaves its place blank,
  // which makes a chapter key.
  MakeCodeKey(1, 0, key);
  EXPECT_EQ(Bytes(key, 12), Bytes("01         \0", 12));
  MakeCodeKey(84, 7, key);
  EXPECT_EQ(Bytes(key, 12), Bytes("8407       \0", 12));
  ChapterCodeKey(97, key);
  EXPECT_EQ(CodeKeyText(key), "97         ");
  HeadingCodeKey("8471300000", key);
  EXPECT_EQ(CodeKeyText(key), "8471       ");
  HeadingCodeKey("84", key);  // a text shorter than a heading
  EXPECT_EQ(CodeKeyText(key), "84         ");

  MakeExtraLineKey(Key("0101210000 "), key);
  EXPECT_EQ(Bytes(key, 12), Bytes("0101210000\x7F\0", 12));
  MakeExtraLineKey(key, key);  // in place
  EXPECT_EQ(Bytes(key, 12), Bytes("0101210000\x7F\0", 12));

  ClearCodeKey(key);
  EXPECT_EQ(Bytes(key, 12), std::string(12, '\0'));

  // With a shorter code length a key is shorter, and bytes after its zero
  // are left alone.
  SetCodeLength(4);
  // The key length is now 5: four digits, a blank marker, and the zero at byte 5. Bytes 6 to 11
  // keep their x.
  std::memset(key, 'x', sizeof key);
  EXPECT_EQ(PadCodeKey("0101210000", 10, key), 5);
  EXPECT_EQ(Bytes(key, 12), Bytes("0101 \0xxxxxx", 12));
}

TEST_F(CodeKeyTest, ReadersByKeyKind) {
  // Byte 10 decides the kind. Printable characters from '!' to '~' mark a text line, whose length
  // reads as 0 although its digits can still be read. After a full code, 127 marks an extra line
  // and 128 to 255 a code that has one; a heading with 127 is neither marked nor extra. A control
  // character leaves the length at 10, but the key no longer counts as a full code.
  const struct {
    const char* what;
    Key key;
    int length;
    bool textLine, full, marked, extra;
    std::string digits;
  } cases[] = {
      {"chapter", Key("01         "), 2, false, false, false, false, "01"},
      {"heading", Key("0101       "), 4, false, false, false, false, "0101"},
      {"full code", Key("0101210000 "), 10, false, true, false, false, "0101210000"},
      {"text line under a code", Key("0101210000A"), 0, true, false, false, false, "0101210000"},
      {"text line marker '!'", Key("0101       ", '!'), 0, true, false, false, false, "0101"},
      {"text line marker '~'", Key("0101       ", 126), 0, true, false, false, false, "0101"},
      {"extra line", Key("0101210000", 127), 10, false, false, true, true, "0101210000"},
      {"code with an extra line", Key("0101210000", 128), 10, false, true, true, false,
       "0101210000"},
      {"marker 255", Key("0101210000", 255), 10, false, true, true, false, "0101210000"},
      {"marker 127 on a heading", Key("0101       ", 127), 4, false, false, false, false, "0101"},
      {"control-character marker", Key("0101210000", 1), 10, false, false, false, false,
       "0101210000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeKeyLength(c.key), c.length) << c.what;
    EXPECT_EQ(IsTextLineKey(c.key), c.textLine) << c.what;
    EXPECT_EQ(IsFullCodeKey(c.key), c.full) << c.what;
    EXPECT_EQ(IsMarkedCodeKey(c.key), c.marked) << c.what;
    EXPECT_EQ(IsExtraLineKey(c.key), c.extra) << c.what;
    EXPECT_EQ(CodeKeyToStr(c.key), c.digits) << c.what;
  }
  EXPECT_EQ(CodeKeyText(Key("0101210000", 127)), "0101210000\x7F");
  // A key without its zero is read only up to the key length.
  Key unterminated("0101210000 XYZ");
  EXPECT_EQ(CodeKeyText(unterminated), "0101210000 ");
  EXPECT_EQ(CodeKeyToStr(Key("01#1")), "01");
}

TEST_F(CodeKeyTest, ChapterAndHeading) {
  // KeyHeading reads its two digits alone, while KeyChapterHeading gives up at a bad chapter: 0A01
  // has heading 1 by the first and 0 by the second. A bad heading still leaves the chapter, as
  // 01A1 shows.
  const struct {
    const char* key;
    int chapter, heading;          // KeyChapter, KeyHeading
    int pairChapter, pairHeading;  // KeyChapterHeading
  } cases[] = {
      {"0101210000 ", 1, 1, 1, 1},   {"8471       ", 84, 71, 84, 71}, {"97         ", 97, 0, 97, 0},
      {"0A01       ", 0, 1, 0, 0},   {"01A1       ", 1, 0, 1, 0},     {"           ", 0, 0, 0, 0},
      {"0099       ", 0, 99, 0, 99},
  };
  for (const auto& c : cases) {
    Key key(c.key);
    EXPECT_EQ(KeyChapter(key), c.chapter) << c.key;
    EXPECT_EQ(KeyHeading(key), c.heading) << c.key;
    int chapter = -1, heading = -1;
    KeyChapterHeading(key, chapter, heading);
    EXPECT_EQ(chapter, c.pairChapter) << c.key;
    EXPECT_EQ(heading, c.pairHeading) << c.key;
  }
}

TEST_F(CodeKeyTest, ComparisonsFollowDocumentOrder) {
  // Keys in table order: a code, its text lines, its extra line, then the
  // longer codes under it.
  const std::vector<Key> order = {
      Key("01         "),      Key("0101       "),      Key("0101       ", '!'),
      Key("0101       ", '2'), Key("0101       ", 'A'), Key("0101       ", 127),
      Key("0101       ", 200), Key("010121     "),      Key("0101210000 "),
      Key("0101210000", 128),  Key("0102       "),      Key("02         "),
  };
  // Compares each pair in both directions, so the order must hold throughout and not just between
  // neighbours. A longer code follows the lines of its parent because the parent has a blank at
  // byte 4, which is below any digit: 0101 with marker 200 still comes before 010121.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = 0; j < order.size(); ++j) {
      int r = CompareCodeKeys(order[i], order[j]);
      if (i < j) {
        EXPECT_LT(r, 0) << i << " " << j;
      } else if (i == j) {
        EXPECT_EQ(r, 0) << i;
      } else {
        EXPECT_GT(r, 0) << i << " " << j;
      }
    }
  // Case is folded for ASCII letters only; other high bytes stay unsigned.
  EXPECT_EQ(CompareCodeKeys(Key("0101       ", 'a'), Key("0101       ", 'A')), 0);
  EXPECT_NE(CompareCodeKeys(Key("0101       ", 0xE1), Key("0101       ", 0xC1)), 0);
  EXPECT_GT(CompareCodeKeys(Key("0101       ", 0xE1), Key("0101       ", 'z')), 0);
  // Bytes after the key length do not take part.
  EXPECT_EQ(CompareCodeKeys(Key("0101210000 XY"), Key("0101210000 AB")), 0);

  // A key contains another when its digits begin the other's, and a code also contains its own
  // extra line. CompareCodeKeyPrefix must return 0 for exactly the pairs where CodeKeyContains is
  // true.
  const struct {
    const char *a, *b;
    bool contains;
  } prefixes[] = {
      {"01         ", "0101210000 ", true},    {"0101       ", "010121     ", true},
      {"0101       ", "0102       ", false},   {"0101210000 ", "0101       ", false},
      {"0101210000 ", "0101210000\x7F", true}, {"01         ", "02         ", false},
  };
  for (const auto& p : prefixes) {
    EXPECT_EQ(CodeKeyContains(Key(p.a), Key(p.b)), p.contains) << p.a << " / " << p.b;
    EXPECT_EQ(CompareCodeKeyPrefix(Key(p.a), Key(p.b)) == 0, p.contains) << p.a;
  }
  EXPECT_LT(CompareCodeKeyPrefix(Key("0101       "), Key("0102       ")), 0);
}

TEST_F(CodeKeyTest, RefFieldsDecodeAndRoundTrip) {
  // The three bytes form one 24-bit number with 7 bits of chapter, 7 of heading and 10 of line. 03
  // 05 07 is 0000001 1000001 0100000111 in binary, which gives 1, 65 and 256 + 7 = 263.
  const unsigned char part[3] = {0x03, 0x05, 0x07};
  int chapter, heading, line;
  DecodeRef(part, chapter, heading, line);
  EXPECT_EQ(chapter, 1);
  EXPECT_EQ(heading, 65);
  EXPECT_EQ(line, 263);

  // Every field over its whole range, the others at their edges, round trips
  // and sorts in document order.
  std::vector<std::array<int, 3>> triples;
  for (int c : {0, 1, 63, 64, 127})
    for (int h = 0; h <= kRefMaxHeading; ++h)
      for (int l : {0, 1, 255, 256, 511, 512, 767, 768, 1022, 1023}) triples.push_back({c, h, l});
  for (int c = 0; c <= kRefMaxChapter; ++c)
    for (int l = 0; l <= kRefMaxLine; ++l) triples.push_back({c, c % 128, l});
  for (const auto& t : triples) {
    unsigned char ref[3];
    ASSERT_TRUE(EncodeRef(t[0], t[1], t[2], ref));
    DecodeRef(ref, chapter, heading, line);
    ASSERT_TRUE(chapter == t[0] && heading == t[1] && line == t[2])
        << t[0] << "." << t[1] << "." << t[2];
  }
  unsigned char prev[3], cur[3];
  ASSERT_TRUE(EncodeRef(0, 0, 0, prev));
  for (const auto& [c, h, l] : std::vector<std::array<int, 3>>{{0, 0, 1},
                                                               {0, 0, 1023},
                                                               {0, 1, 0},
                                                               {0, 127, 1023},
                                                               {1, 0, 0},
                                                               {2, 64, 3},
                                                               {127, 0, 0}}) {
    ASSERT_TRUE(EncodeRef(c, h, l, cur));
    EXPECT_LT(std::memcmp(prev, cur, 3), 0) << c << "." << h << "." << l;
    std::memcpy(prev, cur, 3);
  }
  // Every REF decodes to fields that encode back to the same bytes.
  for (int v = 0; v < 1 << 24; v += 4099) {
    unsigned char ref[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                            static_cast<unsigned char>(v)};
    DecodeRef(ref, chapter, heading, line);
    ASSERT_TRUE(EncodeRef(chapter, heading, line, cur));
    ASSERT_EQ(std::memcmp(ref, cur, 3), 0) << v;
  }

  // A refused field must leave the output alone, so the three nines still add up to 27.
  unsigned char untouched[3] = {9, 9, 9};
  const int bad[][3] = {{128, 0, 0}, {-1, 0, 0}, {0, 128, 0}, {0, -1, 0}, {0, 0, 1024}, {0, 0, -1}};
  for (const auto& b : bad) {
    EXPECT_FALSE(EncodeRef(b[0], b[1], b[2], untouched)) << b[0] << "." << b[1] << "." << b[2];
    EXPECT_EQ(untouched[0] + untouched[1] + untouched[2], 27);
  }
}

TEST_F(CodeKeyTest, NormalizeCode) {
  // Digits and dots are accepted up to 13 characters, the length of a full dotted code, and the
  // digits must number 2, 4, 6, 8 or 10. A lone 7 is the exception and becomes 07. The literal
  // with B9 is split in two because the hex escape would otherwise take in the digits after it.
  const struct {
    const char* input;
    bool ok;
    const char* digits;
  } cases[] = {
      {"7", true, "07"},
      {"0101.21.00", true, "01012100"},
      {"01.2", false, ""},
      {"0101a", false, ""},
      {"0101.21.00.00.", false, ""},  // 14 characters: refused even though dotted
      {"0101.21.00.00", true, "0101210000"},
      {"01", true, "01"},
      {"0101", true, "0101"},
      {"010121", true, "010121"},
      {"0101210000", true, "0101210000"},
      {"01012100001", false, ""},   // 11 digits
      {"010121000011", false, ""},  // 12 digits
      {"", false, ""},
      {".", false, ""},
      {"..7..", false, ""},  // one digit among dots is not a single digit
      {"a", false, ""},
      {" 0101", false, ""},
      {"0101 ", false, ""},
      {"0\xB9"
       "01",
       false, ""},  // a high byte is no digit
      {"..............", false, ""},
  };
  for (const auto& c : cases) {
    bool expectOk = c.ok;
    std::string out = "old";
    EXPECT_EQ(NormalizeCode(out, c.input), expectOk) << c.input;
    EXPECT_EQ(out, expectOk ? c.digits : "") << c.input;
  }
  std::string out = "old";
  EXPECT_FALSE(NormalizeCode(out, nullptr));
  EXPECT_EQ(out, "");
}

TEST_F(CodeKeyTest, FormatCode) {
  // Blanks are removed, so 01 01 is treated as 0101. Four digits become 01.01, and longer even
  // codes get dots after the fourth digit and then between pairs. Markers from 127 up are left
  // out, a text line gives an empty result, and an odd number of digits gets no dots.
  const struct {
    const char* what;
    Key key;
    const char* dotted;
  } cases[] = {
      {"chapter", Key("01         "), "01"},
      {"heading", Key("0101       "), "01.01"},
      {"6 digits", Key("010121     "), "0101.21"},
      {"8 digits", Key("01012100   "), "0101.21.00"},
      {"10 digits", Key("0101210000 "), "0101.21.00.00"},
      {"extra line", Key("0101210000", 127), "0101.21.00.00"},
      {"marked code", Key("0101210000", 200), "0101.21.00.00"},
      {"marked heading", Key("0101       ", 127), "01.01"},
      {"text line", Key("0101210000A"), ""},
      {"empty key", Key(""), ""},
      {"odd count stays", Key("010        "), "010"},
      {"inner blanks removed", Key("01 01      "), "01.01"},
      {"control marker kept", Key("0101210000\x01"), "0101210000\x01"},
  };
  for (const auto& c : cases) {
    TDottedCode out;
    // Junk goes in first, so that the zero fill to the end of the buffer is really checked.
    std::memset(out, 'x', sizeof out);
    FormatCode(c.key, out);
    EXPECT_STREQ(out, c.dotted) << c.what;
    // Zero-filled after the text, never written past its 14 bytes.
    for (std::size_t i = std::strlen(c.dotted); i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << c.what;
  }
  TDottedCode out;
  FormatCode(nullptr, out);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace velor::tariff
