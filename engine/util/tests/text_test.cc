/*
 * Runs the text helpers on short literals and checks both the returned value and the buffer left
 * behind. Routines that write in place get a writable copy or a local array, since a string
 * literal must not be modified, while the searches run on literals and are checked by pointer
 * position. Tables hold the cases that share one call shape; single expectations cover capacity
 * limits and misses. The piece tests depend on call order, because NextPiece goes on from a
 * position kept between calls.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velor::util {
namespace {

using std::string;

// Copies `text` into a local buffer that `fn` may edit and returns the result up to the first NUL
// as an owned string. The copy is unchecked, so a case may have at most 127 characters.
template <typename Fn>
string Edit(const char* text, Fn fn) {
  char buf[128];
  std::strcpy(buf, text);
  fn(buf);
  return buf;
}

TEST(TextTest, InPlaceEdits) {
  struct {
    const char* what;
    string got;
    const char* want;
  } rows[] = {
      {"normalize path", Edit("a\\b\\C.DTF", NormalizePath), "a/b/C.DTF"},
      {"squeeze", Edit("  a \t  b\tc  ", SqueezeBlanks), "a b c"},
      {"squeeze at line breaks", Edit("a  \r\n  b \n\tc", SqueezeBlanks), "a\r\nb\nc"},
      {"squeeze only blanks", Edit(" \t ", SqueezeBlanks), ""},
      {"trim left", Edit("  a b ", TrimLeft), "a b "},
      {"trim right", Edit("  a b  ", TrimRight), "  a b"},
      {"trim right keeps tabs", Edit("a\t", TrimRight), "a\t"},
      {"trim trailing lines", Edit("a\r\n\n", TrimTrailingLines), "a"},
      {"remove char", Edit("1.234.567", [](char* t) { RemoveChar(t, '.'); }), "1234567"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  char t[] = "a b  \r\n c \r\n\r\n";
  // Squeezing leaves "a b\r\nc\r\n\r\n" and trimming drops the last four bytes: 3 + 2 + 1 = 6
  // characters remain.
  EXPECT_EQ(SqueezeAndTrimLines(t), 6);
  EXPECT_STREQ(t, "a b\r\nc");
  char r[] = "a-b-c";
  EXPECT_EQ(ReplaceChar(r, '-', '+'), 2);
  EXPECT_STREQ(r, "a+b+c");
  // Equal characters give 0 although the text holds two '+', because the call returns before it
  // scans.
  EXPECT_EQ(ReplaceChar(r, '+', '+'), 0);
  char empty[] = "";
  EXPECT_EQ(ReplaceChar(empty, 'a', 'b'), 0);
}

TEST(TextTest, CaseBlindSearchFoldsAsciiOnly) {
  const char* text = "Partida ARANCELARIA";
  EXPECT_EQ(FindCharNoCase(text, 'a'), text + 1);
  EXPECT_EQ(FindCharNoCase(text, 'Z'), nullptr);
  EXPECT_EQ(FindCharNoCase(text, '\0'), text + std::strlen(text));
  EXPECT_EQ(StartsWithNoCase(text, "PARTIDA "), text + 8);
  EXPECT_EQ(StartsWithNoCase(text, "partidas"), nullptr);
  // The text has 19 characters and the suffix 7, so the match starts at 19 - 7 = 12.
  EXPECT_EQ(EndsWithNoCase(text, "celaria"), text + 12);
  EXPECT_EQ(EndsWithNoCase("ia", "aria"), nullptr);
  EXPECT_EQ(FindNoCase(text, "arancel"), text + 8);
  EXPECT_EQ(FindNoCase(text, ""), text);
  EXPECT_EQ(FindNoCase(text, "xyz"), nullptr);
  // cp850 0xA4 is 'ñ' and 0xA5 'Ñ': bytes above 127 are not folded.
  EXPECT_EQ(FindNoCase("A\xa4o", "\xa5"), nullptr);
  EXPECT_EQ(FindCharNoCase("\xe9", '\xc9'), nullptr);
  EXPECT_EQ(CompareNoCase("abc", "ABD"), -1);
  EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
  // The bytes compare by unsigned value, 233 against 201, so the first sorts later.
  EXPECT_EQ(CompareNoCase("\xe9", "\xc9"), 1);
  // The limit of 3 ends the comparison before 'X' meets 'y'.
  EXPECT_EQ(CompareNoCaseN("abcX", "ABCy", 3), 0);
}

TEST(TextTest, ReplaceAllCopyEndAndLists) {
  char t[32] = "Uno uno UNO";
  EXPECT_EQ(ReplaceAllNoCase(t, sizeof t, "uno", "dos"), 3);
  EXPECT_STREQ(t, "dos dos dos");
  // The replacement is not scanned again.
  char g[32] = "aa";
  EXPECT_EQ(ReplaceAllNoCase(g, sizeof g, "a", "aa"), 2);
  EXPECT_STREQ(g, "aaaa");
  char f[8] = "ab";
  // The capacity passed is 5, not the array's 8: "axyz" and its NUL fill it exactly. The next call
  // would need 6 bytes for "12xyz" and fails.
  EXPECT_EQ(ReplaceAllNoCase(f, 5, "b", "xyz"), 1);
  EXPECT_STREQ(f, "axyz");
  EXPECT_EQ(ReplaceAllNoCase(f, 5, "a", "12"), -1);
  EXPECT_STREQ(f, "");
  char n[8] = "abc";
  EXPECT_EQ(ReplaceAllNoCase(n, sizeof n, "", "x"), 0);
  EXPECT_EQ(ReplaceAllNoCase(n, sizeof n, "z", "x"), 0);
  EXPECT_STREQ(n, "abc");

  char out[8];
  char* end = CopyEnd(out, sizeof out, "abc");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end, out + 3);
  EXPECT_EQ(*end, '\0');
  // "abc" needs 4 bytes with its NUL, so a capacity of 3 is one short.
  EXPECT_EQ(CopyEnd(out, 3, "abc"), nullptr);
  EXPECT_STREQ(out, "");

  EXPECT_EQ(LastChar("abc"), 'c');
  EXPECT_EQ(LastChar(""), '\0');
  EXPECT_TRUE(InList("ES,FR,IT", "FR"));
  EXPECT_TRUE(InList("ES, FR", "FR"));
  EXPECT_TRUE(InList("FR", "FR"));
  // "FR" follows a comma here, but the 'A' after it shows that it is only part of an element.
  EXPECT_FALSE(InList("ES,FRA", "FR"));
  EXPECT_FALSE(InList("XFR,FR", "FR"));  // only the first occurrence counts
  EXPECT_FALSE(InList("ES", ""));
}

TEST(TextTest, FindAnyAndNoneOf) {
  const char* t = "  ab;c";
  EXPECT_EQ(FindAnyOf(t, ";,"), t + 4);
  EXPECT_EQ(FindAnyOf(t, "xyz"), nullptr);
  EXPECT_EQ(FindNoneOf(t, " "), t + 2);
  EXPECT_EQ(FindNoneOf("   ", " "), nullptr);
}

TEST(TextTest, WrapLines) {
  struct {
    const char* what;
    const char* text;
    int width;
    const char* want;
    int lines;
  } rows[] = {
      {"breaks at the last space", "uno dos tres", 7, "uno dos\ntres", 2},
      {"space exactly at the limit", "abc def", 3, "abc\ndef", 2},
      {"short text untouched", "uno", 10, "uno", 1},
      {"existing breaks restart the count", "uno\ndos tres", 4, "uno\ndos\ntres", 3},
      {"CR LF counts once", "ab\r\ncd", 5, "ab\r\ncd", 2},
      {"long word gets a break inserted", "abcdefgh", 3, "abc\ndef\ngh", 3},
      {"long word after a short one", "a bcdefg", 3, "a\nbcd\nefg", 3},
      {"empty", "", 5, "", 0},
  };
  for (const auto& r : rows) {
    char buf[64];
    std::strcpy(buf, r.text);
    EXPECT_EQ(WrapLines(buf, sizeof buf, r.width), r.lines) << r.what;
    EXPECT_STREQ(buf, r.want) << r.what;
  }
  // Eight characters and the NUL fill the array, so the single LF that width 4 calls for has no
  // room.
  char small[9] = "abcdefgh";
  EXPECT_EQ(WrapLines(small, sizeof small, 4), -1);
  EXPECT_STREQ(small, "");
}

// Collects pieces until NextPiece returns null; an empty piece does not end the loop. `len` starts
// at -1 so that the final check shows the last call really wrote 0.
std::vector<string> Pieces(const char* text, int width) {
  std::vector<string> out;
  int len = -1;
  for (const char* p = NextPiece(text, width, &len); p; p = NextPiece(nullptr, width, &len))
    out.emplace_back(p, static_cast<std::size_t>(len));
  EXPECT_EQ(len, 0);
  return out;
}

TEST(TextTest, NextPiece) {
  using V = std::vector<string>;
  EXPECT_EQ(Pieces("uno dos tres", 7), (V{"uno dos", "tres"}));
  EXPECT_EQ(Pieces("uno\ndos", 10), (V{"uno", "dos"}));
  EXPECT_EQ(Pieces("uno\r\ndos", 10), (V{"uno", "dos"}));
  // The break right after a full line belongs to that piece, so no empty piece follows.
  EXPECT_EQ(Pieces("abc\n", 3), (V{"abc"}));
  EXPECT_EQ(Pieces("abcdefgh", 3), (V{"abc", "def", "gh"}));
  EXPECT_EQ(Pieces("abc def", 3), (V{"abc", "def"}));
  // Two breaks in a row enclose an empty piece: length 0, but a pointer that is not null.
  EXPECT_EQ(Pieces("a\n\nb", 3), (V{"a", "", "b"}));
  EXPECT_EQ(Pieces("", 3), V{});
  EXPECT_EQ(Pieces("ab", 0), (V{"a", "b"}));
  // A new text starts over.
  int len = 0;
  // This leaves "segundo" still to be handed out; the next call must drop it.
  NextPiece("primero segundo", 7, &len);
  const char* piece = NextPiece("otro", 7, &len);
  EXPECT_EQ(string(piece, len), "otro");
  EXPECT_EQ(NextPiece(nullptr, 7, &len), nullptr);
}

}  // namespace
}  // namespace velor::util
