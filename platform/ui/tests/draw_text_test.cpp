/*
 * Checks text layout and drawing in two stages. LayoutText is pure arithmetic on font metrics, so
 * the tables feed it the round numbers of TableMetrics and compare the runs it places, the height
 * it returns and the rectangle it calculates. DrawText is then run on a recording canvas to show
 * that the layout reaches the canvas at the right points, under the right clip, and that the
 * canvas state set by the caller survives.
 */
#include "ui/draw_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless/recording_canvas.h"

namespace velor::ui {
namespace {

// Every byte 10 pixels wide, a blank 5; lines 16 high plus 2 of leading;
// average width 8, so tab stops every 64 pixels.
FontMetrics TableMetrics() {
  FontMetrics m;
  m.tm.height = 16;
  m.tm.ascent = 13;
  m.tm.descent = 3;
  m.tm.external_leading = 2;
  m.tm.ave_char_width = 8;
  m.tm.max_char_width = 10;
  m.advance.fill(10);
  // A blank narrower than a letter makes a dropped or extra blank visible in the expected
  // positions and widths.
  m.advance[' '] = 5;
  return m;
}

// "x,y:text" per run, with "_n" when byte n is underlined.
std::vector<std::string> Runs(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const LaidOutRun& r : layout.runs) {
    std::string s = std::to_string(r.at.x) + "," + std::to_string(r.at.y) + ":" + r.text;
    // The index counts bytes of the run as drawn, after its "&" was removed: "a&bcdefghij" cut to
    // "abc..." gives "_1", the b.
    if (r.underline_at >= 0) s += "_" + std::to_string(r.underline_at);
    out.push_back(s);
  }
  return out;
}

// One layout case. The box is always 100 high, which matters only to the vertical alignments.
struct Case {
  const char* shows;
  std::string text;
  unsigned format;
  int width;  // of a rectangle (0, 0, width, 100)
  std::vector<std::string> runs;
  // Distance from the top of the box to the bottom of the text, not just the text height: a
  // centred single line starts at (100 - 16) / 2 = 42 and gives 58.
  int result;
};

TEST(DrawText, CaseTable) {
  // Worked widths: "aaaa bbbb" is 40 + 5 + 40 = 85, so it stays whole in 100 and breaks in 60.
  // Centring in 60 puts "aaaa" at (60 - 40) / 2 = 10 and "bb" at 20. "abcdefg" ends at 70, past
  // the stop at 64, so the tab goes to 128. The ellipsis takes 30 of 60 and leaves room for three
  // letters. In a width of 12 two blanks (10) fit and a third (15) does not.
  const Case cases[] = {
      {"left, top", "abc", DT_LEFT, 100, {"0,0:abc"}, 16},
      {"centred: (100 - 30) / 2", "abc", DT_CENTER, 100, {"35,0:abc"}, 16},
      {"right-aligned", "abc", DT_RIGHT, 100, {"70,0:abc"}, 16},
      {"centred, wider than the box", "abcdefghijkl", DT_CENTER, 100, {"-10,0:abcdefghijkl"}, 16},
      {"vertically centred single line; result to its bottom",
       "abc",
       DT_SINGLELINE | DT_VCENTER,
       100,
       {"0,42:abc"},
       58},
      {"bottom single line", "abc", DT_SINGLELINE | DT_BOTTOM, 100, {"0,84:abc"}, 100},
      {"VCENTER needs SINGLELINE", "abc", DT_VCENTER, 100, {"0,0:abc"}, 16},
      {"CR, LF and CR LF each break once",
       "a\rb\nc\r\nd",
       0,
       100,
       {"0,0:a", "0,16:b", "0,32:c", "0,48:d"},
       64},
      {"LF CR is two breaks", "a\n\rb", 0, 100, {"0,0:a", "0,32:b"}, 48},
      {"an empty line between breaks", "a\n\nb", 0, 100, {"0,0:a", "0,32:b"}, 48},
      {"a break at the end opens no line", "a\r\n", 0, 100, {"0,0:a"}, 16},
      {"a lone break is one empty line", "\n", 0, 100, {}, 16},
      {"an empty text has no line", "", 0, 100, {}, 0},
      {"SINGLELINE keeps breaks as bytes", "a\nb", DT_SINGLELINE, 100, {"0,0:a\nb"}, 16},
      {"external leading adds to each line",
       "a\nb",
       DT_EXTERNALLEADING,
       100,
       {"0,0:a", "0,18:b"},
       36},
      {"word break at blanks",
       "aaaa bbbb cccc",
       DT_WORDBREAK,
       60,
       {"0,0:aaaa", "0,16:bbbb", "0,32:cccc"},
       48},
      {"two words that fit stay together",
       "aaaa bbbb cccc",
       DT_WORDBREAK,
       100,
       {"0,0:aaaa bbbb", "0,16:cccc"},
       32},
      {"blanks at a break are dropped", "aa   bb", DT_WORDBREAK, 40, {"0,0:aa", "0,16:bb"}, 32},
      {"a word wider than the line is cut",
       "abcdefghijkl",
       DT_WORDBREAK,
       50,
       {"0,0:abcde", "0,16:fghij", "0,32:kl"},
       48},
      {"every line takes a byte", "ab", DT_WORDBREAK, 5, {"0,0:a", "0,16:b"}, 32},
      {"wrapped lines are aligned one by one",
       "aaaa bb",
       DT_WORDBREAK | DT_CENTER,
       60,
       {"10,0:aaaa", "20,16:bb"},
       32},
      {"hard breaks inside word-wrapped text",
       "aa\nbbbb cc",
       DT_WORDBREAK,
       60,
       {"0,0:aa", "0,16:bbbb", "0,32:cc"},
       48},
      {"no word break without the flag", "aaaa bbbb cccc", 0, 60, {"0,0:aaaa bbbb cccc"}, 16},
      {"tabs expand to 8 average widths",
       "a\tb\tc",
       DT_EXPANDTABS,
       200,
       {"0,0:a", "64,0:b", "128,0:c"},
       16},
      {"a tab past a stop goes to the next",
       "abcdefg\tb",
       DT_EXPANDTABS,
       200,
       {"0,0:abcdefg", "128,0:b"},
       16},
      {"without EXPANDTABS a tab is a byte", "a\tb", 0, 200, {"0,0:a\tb"}, 16},
      {"& marks the mnemonic", "&Buscar", 0, 100, {"0,0:Buscar_0"}, 16},
      {"&& is an ampersand", "a&&b", 0, 100, {"0,0:a&b"}, 16},
      {"only the first mnemonic", "&a&b", 0, 100, {"0,0:ab_0"}, 16},
      {"a lone & at the end is dropped", "ab&", 0, 100, {"0,0:ab"}, 16},
      {"NOPREFIX draws & as it is", "&a", DT_NOPREFIX, 100, {"0,0:&a"}, 16},
      {"the mnemonic follows its wrapped line",
       "aaaa &bbbb",
       DT_WORDBREAK,
       60,
       {"0,0:aaaa", "0,16:bbbb_0"},
       32},
      {"end ellipsis cuts to fit", "abcdefghijkl", DT_END_ELLIPSIS, 60, {"0,0:abc..."}, 16},
      {"end ellipsis leaves a fitting line", "abcdef", DT_END_ELLIPSIS, 60, {"0,0:abcdef"}, 16},
      {"a line of blanks only is cut like a word",
       "      ",
       DT_WORDBREAK,
       12,
       {"0,0:  ", "0,16:  ", "0,32:  "},
       48},
      {"leading blanks stay before the first word",
       "  aaaa bb",
       DT_WORDBREAK,
       60,
       {"0,0:  aaaa", "0,16:bb"},
       32},
      {"tab stops count from each wrapped line",
       "aaaaaaa b\tc",
       DT_WORDBREAK | DT_EXPANDTABS,
       75,
       {"0,0:aaaaaaa", "0,16:b", "64,16:c"},
       32},
      {"ellipsis drops a mnemonic it cuts off",
       "abcd&efghij",
       DT_END_ELLIPSIS,
       60,
       {"0,0:abc..."},
       16},
      {"ellipsis keeps a mnemonic before the cut",
       "a&bcdefghij",
       DT_END_ELLIPSIS,
       60,
       {"0,0:abc..._1"},
       16},
      {"end ellipsis per line", "abcdefgh\nab", DT_END_ELLIPSIS, 60, {"0,0:abc...", "0,16:ab"}, 32},
  };
  const FontMetrics m = TableMetrics();
  for (const Case& c : cases) {
    TextLayout layout = LayoutText(m, c.text, {0, 0, c.width, 100}, c.format);
    EXPECT_EQ(c.runs, Runs(layout)) << c.shows;
    EXPECT_EQ(c.result, layout.result) << c.shows;
  }
}

// The left and top edges stay where they were while right and bottom move to fit the text, growing
// or shrinking the box. From {5, 7}, "abcd" gives 5 + 40 = 45 and two lines give 7 + 32 = 39. A
// tab after "a" goes to 64, and "c" or "b" behind it ends at 74. Empty text collapses the box onto
// its top left corner.
TEST(DrawText, CalcRectTable) {
  struct CalcCase {
    const char* shows;
    std::string text;
    unsigned format;
    Rect in;
    Rect out;
  } cases[] = {
      {"widest line and height", "ab\nabcd", DT_CALCRECT, {5, 7, 100, 100}, {5, 7, 45, 39}},
      {"word-wrapped: the widest wrapped line",
       "aaaa bbbb cccc",
       DT_CALCRECT | DT_WORDBREAK,
       {0, 0, 60, 10},
       {0, 0, 40, 48}},
      {"wider than the box grows it", "abcdefghijkl", DT_CALCRECT, {0, 0, 50, 10}, {0, 0, 120, 16}},
      {"leading counted", "a\nb", DT_CALCRECT | DT_EXTERNALLEADING, {0, 0, 50, 10}, {0, 0, 10, 36}},
      {"tabs counted", "a\tb", DT_CALCRECT | DT_EXPANDTABS, {0, 0, 10, 10}, {0, 0, 74, 16}},
      {"empty text", "", DT_CALCRECT, {3, 4, 50, 60}, {3, 4, 3, 4}},
  };
  headless::RecordingCanvas canvas;
  for (const CalcCase& c : cases) {
    TextLayout layout = LayoutText(TableMetrics(), c.text, c.in, c.format);
    EXPECT_EQ(c.out, layout.calc_rect) << c.shows;
  }
}

TEST(DrawText, DrawsOnTheCanvasClippedAndRestoresItsState) {
  headless::RecordingCanvas canvas;  // test font: Arial 10 would be 13 px; here the default 8 pt
  // Alignment and justification are set to values DrawText does not use itself, so a missing
  // restore would show at the end.
  canvas.SetTextAlign(TA_RIGHT | TA_BASELINE);
  canvas.SetTextJustification({7, 2});
  Rect r{10, 20, 110, 120};
  int h = DrawText(canvas, "ab\ncd", r, DT_LEFT);
  // The line height is read from the canvas, so the expected numbers follow its test font instead
  // of repeating it.
  const int line = canvas.Metrics().tm.height;
  EXPECT_EQ(2 * line, h);
  ASSERT_EQ(2u, canvas.Ops().size());
  // Each recorded operation carries the state in force when it was drawn: top left alignment and
  // no justification, whatever the caller had set, or the points would mean something else.
  for (const auto& op : canvas.Ops()) {
    EXPECT_EQ(TA_LEFT | TA_TOP, op.align);
    EXPECT_EQ(Justification{}, op.justification);
    ASSERT_TRUE(op.clip.has_value());
    EXPECT_EQ(r, *op.clip);
  }
  EXPECT_EQ((Point{10, 20}), canvas.Ops()[0].at);
  EXPECT_EQ((Point{10, 20 + line}), canvas.Ops()[1].at);
  EXPECT_EQ(TA_RIGHT | TA_BASELINE, canvas.GetTextAlign());
  EXPECT_EQ((Justification{7, 2}), canvas.GetTextJustification());
  // There was no clip before the call, so none may be left behind; a leftover would cut later
  // drawing.
  EXPECT_FALSE(canvas.GetClip().has_value());

  // NOCLIP draws unclipped; an existing clip narrows the rectangle's.
  canvas.TakeOps();
  // This must come before SetClip below: with no clip on the canvas, a clip in the operation could
  // only come from DrawText.
  DrawText(canvas, "x", r, DT_NOCLIP);
  EXPECT_FALSE(canvas.Ops().back().clip.has_value());
  canvas.SetClip(Rect{0, 0, 50, 50});
  DrawText(canvas, "x", r, 0);
  // The result is the intersection: the left and top come from the rectangle (10, 20), the right
  // and bottom from the existing clip (50, 50).
  EXPECT_EQ((Rect{10, 20, 50, 50}), *canvas.Ops().back().clip);
}

// With DT_CALCRECT the rectangle is an in-out argument: the 1000 wide, zero high box comes back as
// wide as "abc" and one line high, and the returned height equals its bottom because the top is 0.
TEST(DrawText, CalcRectDrawsNothingAndSetsTheRectangle) {
  headless::RecordingCanvas canvas;
  Rect r{0, 0, 1000, 0};
  int h = DrawText(canvas, "abc", r, DT_CALCRECT);
  EXPECT_TRUE(canvas.Ops().empty());
  EXPECT_EQ(canvas.Metrics().tm.height, h);
  EXPECT_EQ(canvas.TextWidth("abc"), r.right);
  EXPECT_EQ(h, r.bottom);
}

}  // namespace
}  // namespace velor::ui
