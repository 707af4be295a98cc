/*
 * Holds the fixed conversion tables against two independent references: glibc's iconv, asked one
 * byte at a time for all 256 bytes, and expectations written out by hand. The iconv tests cover
 * single bytes, the round-trip tests show that nothing gets lost between bytes, Unicode and UTF-8,
 * and the hand-written rows pin the fallbacks and the Spanish letters. The compile-time literals
 * are checked by static_assert, so a wrong one stops the build before a test runs. No state is
 * shared between the tests.
 */
#include "codepage/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>

namespace velor::codepage {
namespace {

constexpr Page kPages[] = {Page::Cp850, Page::Cp1252};
const char* IconvName(Page p) {
  return p == Page::Cp850 ? "CP850" : "CP1252";
}
const char* Name(Page p) {
  return p == Page::Cp850 ? "850" : "1252";
}

// What glibc's iconv makes of `in` from `from` to `to`; nullopt when it
// refuses the input. Only the test uses iconv; the product has its own tables.
std::optional<std::string> Iconv(const char* from, const char* to, const std::string& in) {
  // iconv_open takes the target first and the source second, the reverse of this helper's
  // parameters.
  iconv_t cd = iconv_open(to, from);
  // A converter that cannot be opened must fail the test here, because callers read a bare nullopt
  // as "this byte has no counterpart" and would go on to expect the fallback.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv_open " << from << " -> " << to;
    return std::nullopt;
  }
  // iconv wants a pointer to non-const input, hence the copy.
  std::string src = in;
  // Callers pass a single byte, which becomes at most three bytes of UTF-8, so 16 is ample.
  char out[16];
  char* inp = src.data();
  std::size_t inleft = src.size();
  char* outp = out;
  std::size_t outleft = sizeof out;
  std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  // iconv moves outp past the last byte it wrote, so the range from out to outp is the result.
  if (r == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  return std::string(out, outp);
}

// Built by count, so that byte 0 gives a string of length one and not an empty one.
std::string Byte(int b) {
  return std::string(1, static_cast<char>(b));
}
TEST(CodepageTest, TablesAgreeWithIconvForEveryByte) {
  for (Page page : kPages) {
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(std::string(Name(page)) + " byte " + std::to_string(b));
      std::optional<std::string> ref = Iconv(IconvName(page), "UTF-8", Byte(b));
      if (ref) {
        EXPECT_EQ(ToUtf8(page, Byte(b)), *ref);
        EXPECT_NE(ToUnicode(page, b), kFallbackChar);
      } else {
        // Bytes that iconv refuses are the ones the page leaves undefined.
        EXPECT_EQ(ToUnicode(page, b), kFallbackChar);
      }
    }
  }
}

TEST(CodepageTest, CrossTablesAgreeWithIconv) {
  for (Page from : kPages) {
    for (Page to : kPages) {
      if (from == to) continue;
      for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(std::string(Name(from)) + " byte " + std::to_string(b));
        // Here nullopt covers two cases that both end in '?': a source byte that is undefined, and
        // a character the target lacks, such as 850's 0xC9 (╔) on the way to 1252.
        std::optional<std::string> ref = Iconv(IconvName(from), IconvName(to), Byte(b));
        unsigned char got = ConvertByte(from, to, static_cast<unsigned char>(b));
        if (ref) {
          // An ASSERT, since the next line indexes the string.
          ASSERT_EQ(ref->size(), 1u);
          EXPECT_EQ(got, static_cast<unsigned char>((*ref)[0]));
        } else {
          EXPECT_EQ(got, kFallbackByte);
        }
        // The string conversion must give the same answer as the single-byte one.
        EXPECT_EQ(Convert(from, to, Byte(b)), Byte(got));
      }
    }
  }
}

TEST(CodepageTest, EveryDefinedByteRoundTripsThroughUtf8) {
  for (Page page : kPages) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
      // Undefined bytes cannot round-trip: they decode to U+FFFD, for which FromUnicode returns
      // -1.
      if (ToUnicode(page, b) == kFallbackChar) continue;
      all += Byte(b);
      // FromUnicode returns the lowest matching byte, so this also fails if two bytes of a page
      // stand for the same character.
      EXPECT_EQ(FromUnicode(page, ToUnicode(page, b)), b) << Name(page) << " byte " << b;
    }
    // 251 is 256 less the five bytes 1252 leaves undefined; the count keeps the skip above from
    // hiding further gaps.
    EXPECT_EQ(all.size(), page == Page::Cp850 ? 256u : 251u);
    EXPECT_EQ(FromUtf8(page, ToUtf8(page, all)), all) << Name(page);
  }
}

TEST(CodepageTest, CharactersOfBothPagesRoundTripBetweenThem) {
  for (int b = 0; b < 256; ++b) {
    unsigned char ansi = ConvertByte(Page::Cp850, Page::Cp1252, b);
    // A '?' from any byte but '?' itself means 1252 lacks the character, so there is no way back
    // to test. A shared one returns to its start: 0xA4 (ñ) gives 0xF1, which gives 0xA4.
    if (ansi == kFallbackByte && b != '?') continue;
    EXPECT_EQ(ConvertByte(Page::Cp1252, Page::Cp850, ansi), b) << "850 byte " << b;
  }
}

TEST(CodepageTest, SpanishLettersMapBetween850And1252) {
  struct Case {
    const char* utf8;
    unsigned char oem;
    unsigned char ansi;
  };
  const Case cases[] = {
      {"á", 0xA0, 0xE1}, {"é", 0x82, 0xE9}, {"í", 0xA1, 0xED}, {"ó", 0xA2, 0xF3}, {"ú", 0xA3, 0xFA},
      {"ü", 0x81, 0xFC}, {"ñ", 0xA4, 0xF1}, {"Ñ", 0xA5, 0xD1}, {"¿", 0xA8, 0xBF}, {"¡", 0xAD, 0xA1},
      {"ª", 0xA6, 0xAA}, {"º", 0xA7, 0xBA}, {"°", 0xF8, 0xB0}, {"Á", 0xB5, 0xC1}, {"É", 0x90, 0xC9},
      {"Í", 0xD6, 0xCD}, {"Ó", 0xE0, 0xD3}, {"Ú", 0xE9, 0xDA}, {"Ü", 0x9A, 0xDC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(FromUtf8(Page::Cp850, c.utf8), Byte(c.oem));
    EXPECT_EQ(FromUtf8(Page::Cp1252, c.utf8), Byte(c.ansi));
    EXPECT_EQ(ToUtf8(Page::Cp850, Byte(c.oem)), c.utf8);
    EXPECT_EQ(ToUtf8(Page::Cp1252, Byte(c.ansi)), c.utf8);
    EXPECT_EQ(OemToAnsi(Byte(c.oem)), Byte(c.ansi));
    EXPECT_EQ(AnsiToOem(Byte(c.ansi)), Byte(c.oem));
  }
  // The literals are split because a hex escape swallows every hex digit after it: "\xD4A" would
  // be read as one escape. "\xA2n" needs no split, as n is not a hex digit.
  EXPECT_EQ(OemToAnsi("\xD4"
                      "Atenci\xA2n!"),
            "\xC8"
            "Atenci\xF3n!");
}

TEST(CodepageTest, FallbackRules) {
  // The texts are std::string so that the NUL row keeps its full length of 3.
  struct Case {
    const char* what;
    Page page;
    std::string utf8;
    std::string bytes;
  };
  // The rows fix how many '?' an error costs. A complete but forbidden sequence costs one: C0 AF
  // decodes to 0x2F, below the two-byte minimum of 0x80. A lead byte cut short costs one and
  // leaves the next byte alone, so the z after C3 survives. FF and FE cannot start a sequence and
  // cost one each.
  const Case cases[] = {
      {"euro has no 850 byte", Page::Cp850, "€", "?"},
      {"box drawing has no 1252 byte", Page::Cp1252, "╬", "?"},
      {"character beyond the BMP", Page::Cp1252, "a\xF0\x9F\x98\x80z", "a?z"},
      {"U+FFFD itself", Page::Cp1252, "\xEF\xBF\xBD", "?"},
      {"stray continuation byte", Page::Cp1252, "a\x80z", "a?z"},
      {"lead byte cut short by ASCII", Page::Cp1252, "a\xC3z", "a?z"},
      {"lead byte at the end", Page::Cp850, "ab\xC3", "ab?"},
      {"overlong encoding", Page::Cp1252, "\xC0\xAF", "?"},
      {"surrogate", Page::Cp1252, "\xED\xA0\x80", "?"},
      {"beyond U+10FFFF", Page::Cp1252, "\xF4\x90\x80\x80", "?"},
      {"invalid lead byte", Page::Cp1252, "\xFF\xFE", "??"},
      {"Latin-1 raw byte is not UTF-8", Page::Cp1252,
       "\xF1"
       "a",
       "?a"},
      {"C1 control character", Page::Cp1252, "\xC2\x81", "?"},
      {"NUL passes", Page::Cp850, std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.page, c.utf8), c.bytes) << c.what;
  }
  // Undefined 1252 bytes decode as U+FFFD and go on as '?'.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(ToUnicode(Page::Cp1252, b), kFallbackChar);
    EXPECT_EQ(ToUtf8(Page::Cp1252, Byte(b)), "\xEF\xBF\xBD");
    EXPECT_EQ(ConvertByte(Page::Cp1252, Page::Cp850, b), kFallbackByte);
    // Converting a page to itself is not a plain copy: undefined bytes are still replaced.
    EXPECT_EQ(ConvertByte(Page::Cp1252, Page::Cp1252, b), kFallbackByte);
  }
  EXPECT_EQ(FromUnicode(Page::Cp850, kFallbackChar), -1);
  // 0x80 is the euro sign and 0x93 and 0x94 are curly quotes, none of which 850 has.
  EXPECT_EQ(AnsiToOem("5 \x80 \x93x\x94"), "5 ? ?x?");
  EXPECT_EQ(OemToAnsi("\xC9\xCD\xBB"), "???");
}

TEST(CodepageTest, ConvertKeepsLengthAndAscii) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += Byte(b);
  // Pairs with from equal to to are included, and the text starts with a NUL, so a conversion that
  // stopped there would fail.
  for (Page from : kPages)
    for (Page to : kPages) EXPECT_EQ(Convert(from, to, ascii), ascii);
  EXPECT_EQ(Convert(Page::Cp850, Page::Cp1252, ""), "");
  EXPECT_EQ(ToUtf8(Page::Cp850, ""), "");
  EXPECT_EQ(FromUtf8(Page::Cp850, ""), "");
}

// The literals are fixed at compile time; a character the page lacks would not compile.
constexpr auto kAnsiAtencion = Ansi("Atención");
constexpr auto kOemAtencion = Oem("Atención");
static_assert(kAnsiAtencion.view() == "Atenci\xF3n");
static_assert(kOemAtencion.view() == "Atenci\xA2n");
static_assert(Oem("¿Año?").view() ==
              "\xA8"
              "A\xA4o?");
static_assert(Ansi("¿Año?").view() ==
              "\xBF"
              "A\xF1o?");
// The array keeps the size of the UTF-8 source, 6 with its NUL, while length counts the 3
// converted bytes; view() must stop at length.
static_assert(Ansi("€ 5").view() == "\x80 5");
static_assert(Oem("╔═╗").view() == "\xC9\xCD\xBB");
static_assert(Ansi("").length == 0);
// The two-byte º shrinks to one byte, so it sits at index 1 and the space follows at index 2.
static_assert(Oem("Nº 3").c_str()[1] == '\xA7');

TEST(CodepageTest, LiteralsMatchRunTimeConversion) {
  const char* texts[] = {"Atención", "¿Año?", "Código Ñandú °C", "plain"};
  EXPECT_EQ(std::string(kAnsiAtencion), FromUtf8(Page::Cp1252, "Atención"));
  // c_str() has no length to go by and relies on the zeros left behind the converted bytes.
  EXPECT_EQ(std::string(kAnsiAtencion.c_str()), "Atenci\xF3n");
  for (const char* t : texts) {
    // Holds only for texts whose characters are in both pages; one that 1252 lacks would already
    // be '?' before it reached 850.
    EXPECT_EQ(FromUtf8(Page::Cp850, t), AnsiToOem(FromUtf8(Page::Cp1252, t))) << t;
  }
  constexpr auto lit = Oem("Código Ñandú °C");
  EXPECT_EQ(std::string(lit), FromUtf8(Page::Cp850, "Código Ñandú °C"));
}

}  // namespace
}  // namespace velor::codepage

namespace velor::codepage {
namespace {

TEST(CodepageTest, OutsideTextsAreUtf8WhenValidElseWindows1252) {
  // In the invalid rows each byte is read as a 1252 character: the lone 0x80 becomes the euro
  // sign, E2 82 AC in UTF-8. Validity is judged for the whole text, so the cut sequence "ab E2 82"
  // also turns into two characters, â and a low quote. A valid text can still lose characters in
  // 1252, as the last row shows.
  struct Case {
    const char* shows;
    std::string bytes;
    bool valid;
    std::string utf8, ansi;
  } cases[] = {
      {"ASCII", "Tablas", true, "Tablas", "Tablas"},
      {"UTF-8 accents", "Versi\xC3\xB3n", true, "Versi\xC3\xB3n", "Versi\xF3n"},
      {"Windows-1252 accents", "Versi\xF3n", false, "Versi\xC3\xB3n", "Versi\xF3n"},
      {"a lone continuation byte", "a\x80", false, "a\xE2\x82\xAC", "a\x80"},
      {"an overlong form", "\xC0\xAF", false, "\xC3\x80\xC2\xAF", "\xC0\xAF"},
      {"a surrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "\xED\xA0\x80"},
      {"U+FFFD itself is valid", "\xEF\xBF\xBD", true, "\xEF\xBF\xBD", "?"},
      {"a cut sequence", "ab\xE2\x82", false, "ab\xC3\xA2\xE2\x80\x9A", "ab\xE2\x82"},
      {"UTF-8 beyond 1252", "\xE2\x98\x83", true, "\xE2\x98\x83", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, IsValidUtf8(c.bytes)) << c.shows;
    EXPECT_EQ(c.utf8, OutsideToUtf8(c.bytes)) << c.shows;
    EXPECT_EQ(c.ansi, OutsideToAnsi(c.bytes)) << c.shows;
  }
}

}  // namespace
}  // namespace velor::codepage
