// Prefix and suffix tests, blank skip, the piece splitter and its counts,
// replace-all.
#include "agr_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codepage/codepage.h"

namespace vask {
namespace {

TEST(AgrTextTest, PrefixSuffixAndBlanks) {
  const char* t = "RCE 12";
  // A match returns the place just after the prefix, inside the caller's own text, so reading can
  // go on from there.
  EXPECT_EQ(AgrPrefix(t, "RCE"), t + 3);
  EXPECT_EQ(AgrPrefix(t, ""), t);
  EXPECT_EQ(AgrPrefix(t, "rce"), nullptr);  // byte-exact
  EXPECT_EQ(AgrPrefix("RC", "RCE"), nullptr);
  EXPECT_EQ(AgrPrefix(nullptr, "R"), nullptr);

  // Here a match returns where the suffix begins. An empty suffix therefore gives the end of the
  // text, t + 6.
  EXPECT_EQ(AgrSuffix(t, " 12"), t + 3);
  EXPECT_EQ(AgrSuffix(t, ""), t + 6);
  EXPECT_EQ(AgrSuffix(t, "RCE 12"), t);
  EXPECT_EQ(AgrSuffix("12", " 12"), nullptr);  // longer than the text
  EXPECT_EQ(AgrSuffix(t, "13"), nullptr);
  EXPECT_EQ(AgrSuffix(t, nullptr), nullptr);

  const char* b = " \t x ";
  EXPECT_EQ(AgrSkipBlanks(b), b + 3);
  // A text of blanks only leads to its closing zero, not to null; only a null text gives null.
  EXPECT_EQ(*AgrSkipBlanks("   "), 0);
  EXPECT_EQ(AgrSkipBlanks(nullptr), nullptr);
}

// Every piece AgrNextPiece hands out, the first of at most `first`
// characters and the others of at most `further`.
std::vector<std::string> Pieces(const char* text, int first, int further) {
  std::vector<std::string> out;
  // The odd start value shows that AgrNextPiece itself sets the length to 0 when it has no more
  // pieces, even for an empty text.
  int length = -1;
  // Only the first call names the text; a null text asks for the next piece of the same one. The
  // end is told by the null pointer and not by the length, since an empty line is a piece of
  // length 0.
  for (const char* p = AgrNextPiece(text, first, &length); p != nullptr;
       p = AgrNextPiece(nullptr, further, &length))
    out.emplace_back(p, length);
  EXPECT_EQ(length, 0);
  return out;
}

TEST(AgrTextTest, PiecesAndTheirCount) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* text;
    int first, further;
    V expected;
  };
  // Leading blanks offer no break. From five blanks and "abcdef" at width 3 come three blanks,
  // then two blanks and "a", then "bcd" and "ef". A line break at the very end adds no empty
  // piece, but two in a row do give one between them.
  const Case cases[] = {
      {"fits whole", "abc", 5, 5, {"abc"}},
      {"exactly the width", "abcde", 5, 5, {"abcde"}},
      {"empty text", "", 5, 5, {}},
      {"break at the last blank", "uno dos tres", 7, 7, {"uno dos", "tres"}},
      {"blank right after the width", "abcde fg", 5, 5, {"abcde", "fg"}},
      {"blanks around the break dropped", "ab   cd\tef", 4, 4, {"ab", "cd", "ef"}},
      {"no blank: cut at the width", "abcdefgh", 3, 3, {"abc", "def", "gh"}},
      {"width below 1 counts as 1", "ab", 0, -3, {"a", "b"}},
      {"line feed within the width", "ab\ncd", 10, 10, {"ab", "cd"}},
      {"line feed at the width", "abc\nd", 3, 3, {"abc", "d"}},
      {"CR LF is one break", "ab\r\ncd\r\n", 10, 10, {"ab", "cd"}},
      {"CR LF right after the width", "abc\r\nd", 3, 3, {"abc", "d"}},
      {"empty line", "a\n\nb", 5, 5, {"a", "", "b"}},
      {"lone line feed", "\n", 5, 5, {""}},
      {"blank break before a line feed", "abc  \ndef", 4, 4, {"abc", "def"}},
      {"leading blanks kept", "  ab cd", 5, 5, {"  ab", "cd"}},
      {"blanks only before the limit: cut", "     abcdef", 3, 3, {"   ", "  a", "bcd", "ef"}},
      {"first and further widths", "aa bb cc dd", 2, 5, {"aa", "bb cc", "dd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pieces(c.text, c.first, c.further), c.expected) << c.name;
    // The count must follow the same break rules as the splitter, or space planned from it would
    // not match the pieces.
    EXPECT_EQ(AgrPieceCount(c.text, c.first, c.further), static_cast<int>(c.expected.size()))
        << c.name;
    // The form with two arguments uses one width for all pieces, so it can be compared only where
    // both widths are equal.
    if (c.first == c.further) {
      EXPECT_EQ(AgrPieceCount(c.text, c.first), static_cast<int>(c.expected.size())) << c.name;
    }
  }
  EXPECT_EQ(AgrPieceCount(nullptr, 5), 0);
  // One byte is one character, accented letters included.
  constexpr auto kText = velor::codepage::Oem("año ñu");
  EXPECT_EQ(Pieces(kText.c_str(), 4, 4),
            (V{velor::codepage::Oem("año").c_str(), velor::codepage::Oem("ñu").c_str()}));
}

TEST(AgrTextTest, RunningPositionIsKeptAcrossCalls) {
  const char* text = "uno dos tres";
  int length = 0;
  // The width 3 covers "uno" exactly. The position after it is remembered between calls and is
  // what the rest of this test relies on.
  ASSERT_EQ(AgrNextPiece(text, 3, &length), text);
  // Counting in between leaves the position alone.
  EXPECT_EQ(AgrPieceCount("x y z", 1), 3);
  // The blank after "uno" is skipped, so the second piece starts at offset 4.
  EXPECT_EQ(AgrNextPiece(nullptr, 3, &length), text + 4);
  EXPECT_EQ(length, 3);
  // A new text starts over.
  const char* other = "ab";
  // The old text still had "tres" to hand out; naming another text drops that remainder.
  EXPECT_EQ(AgrNextPiece(other, 3, &length), other);
  EXPECT_EQ(AgrNextPiece(nullptr, 3, &length), nullptr);
  // Once done, it stays done, and a null length is allowed.
  EXPECT_EQ(AgrNextPiece(nullptr, 3, nullptr), nullptr);
}

TEST(AgrTextTest, ReplaceAll) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t capacity;  // 0: just enough for the expected text
    const char* pattern;
    const char* replacement;
    int count;
    const char* expected;
  };
  // The last row needs six bytes for "a<->b" with its zero but has five, so it returns -1 and
  // leaves the text whole. In "aaa" the first two letters are replaced and the search goes on
  // behind them, which gives "ba".
  const Case cases[] = {
      {"shorter replacement", "a--b--c", 0, "--", "-", 2, "a-b-c"},
      {"longer replacement", "a-b-c", 0, "-", "<->", 2, "a<->b<->c"},
      {"removal", "xaxbx", 0, "x", "", 3, "ab"},
      {"inserted text not searched again", "aa", 0, "a", "aa", 2, "aaaa"},
      {"occurrences do not overlap", "aaa", 0, "aa", "b", 1, "ba"},
      {"byte-exact", "Ab ab", 0, "ab", "X", 1, "Ab X"},
      {"no occurrence", "abc", 0, "z", "y", 0, "abc"},
      {"empty pattern", "abc", 0, "", "y", 0, "abc"},
      {"does not fit: unchanged", "a-b", 5, "-", "<->", -1, "a-b"},
  };
  for (const Case& c : cases) {
    // The extra byte is for the closing zero. In the first row this makes the capacity 6, although
    // the text before the replacement takes 8 bytes, so it is the result that must fit.
    std::size_t capacity = c.capacity ? c.capacity : std::strlen(c.expected) + 1;
    // The buffer holds the larger of the capacity and the original text, plus eight "#" bytes that
    // reveal a write too far.
    std::vector<char> buf(std::max(capacity, std::strlen(c.text) + 1) + 8, '#');
    std::strcpy(buf.data(), c.text);
    EXPECT_EQ(AgrReplaceAll(buf.data(), capacity, c.pattern, c.replacement), c.count) << c.name;
    EXPECT_STREQ(buf.data(), c.expected) << c.name;
    // Nothing is written past the capacity.
    for (std::size_t i = std::max(capacity, std::strlen(c.text) + 1); i < buf.size(); ++i)
      EXPECT_EQ(buf[i], '#') << c.name;
  }
  // The replacement may be part of the text itself.
  char text[32] = "x-y";
  // The replacement is the very text being changed, so its old contents must be used: x, then
  // "x-y", then y.
  EXPECT_EQ(AgrReplaceAll(text, sizeof text, "-", text), 1);
  EXPECT_STREQ(text, "xx-yy");
  // A null text counts as having no occurrence.
  EXPECT_EQ(AgrReplaceAll(nullptr, 8, "a", "b"), 0);
}

}  // namespace
}  // namespace vask
