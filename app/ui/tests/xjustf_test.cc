// Justified text on the recording canvas. With "MS Sans Serif" 8 at 96 dpi
// the test font has lines 14 high (external leading 1), a blank 3 pixels
// wide, "i" 3, "M" 8 and the other letters used here 6.
#include "ui/xjustf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/draw_text.h"
#include "ui/headless/recording_canvas.h"

namespace velor::navi {
namespace {

using ui::DT_CALCRECT;
using ui::DT_CENTER;
using ui::DT_EDITCONTROL;
using ui::DT_EXTERNALLEADING;
using ui::DT_SINGLELINE;
using ui::DT_WORDBREAK;
using ui::Justification;
using ui::Rect;
using ui::headless::DrawOp;
using ui::headless::RecordingCanvas;

// Draws short texts on a canvas that records its operations, then compares the lines found there
// with positions worked out by hand from the test font's widths. The fixture sets the font and
// turns the recorded text operations into comparable lines. Because the canvas keeps its
// operations between calls, tests that draw repeatedly empty it with TakeOps before the next
// drawing. This flag pair selects justification; other formats are expected to behave as plain
// DrawText.
constexpr unsigned kJustify = DT_EDITCONTROL | DT_WORDBREAK;

// A drawn line as the tests compare it.
struct Drawn {
  std::string text;
  int y;
  Justification justification;
  int right;  // right edge of the drawn run, justification included
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the text and
// numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "{\"" << d.text << "\" y " << d.y << " j " << d.justification.extra << "/"
            << d.justification.breaks << " right " << d.right << "}";
}

class JustifiedText : public ::testing::Test {
 protected:
  JustifiedText() { canvas_.SetFont({"MS Sans Serif", 8, 0, ui::clWindowText}); }

  // Keeps text operations in drawing order. A line that takes up height without being drawn has no
  // entry and shows only as a gap in y.
  std::vector<Drawn> Lines() const {
    std::vector<Drawn> lines;
    for (const DrawOp& op : canvas_.Ops())
      if (op.kind == DrawOp::Kind::Text)
        lines.push_back({op.text, op.at.y, op.justification, op.box.right});
    return lines;
  }

  RecordingCanvas canvas_;
};

TEST_F(JustifiedText, SpreadsEachOverflowingLineOverItsBlanks) {
  // Width 65: "aaa bbb ccc" is 60 wide and "d" no longer fits, so 5 pixels
  // go to its 2 blanks, the odd one to the first; the last line is ragged.
  Rect r{10, 20, 75, 500};
  EXPECT_EQ(DrawJustifiedText(canvas_, "aaa bbb ccc ddd", -1, r, kJustify), 28);
  EXPECT_EQ(Lines(),
            (std::vector<Drawn>{{"aaa bbb ccc", 20, {5, 2}, 75}, {"ddd", 34, {0, 0}, 28}}));
  EXPECT_EQ(canvas_.Ops()[0].box.left, 10);
  // Offsets count from the start of the line, one per byte plus the end, so the last is the full
  // width: 60 of text and 5 of extra make 65.
  EXPECT_EQ(ui::GlyphOffsets(canvas_.Metrics(), "aaa bbb ccc", {5, 2}),
            (std::vector<int>{0, 6, 12, 18, 24, 30, 36, 42, 47, 53, 59, 65}))
      << "3 extra pixels after the first blank, 2 after the second";
  EXPECT_EQ(canvas_.GetTextJustification(), (Justification{0, 0})) << "reset after each line";
}

// In the first case "aaa bbb" is 18 + 3 + 18 = 39 wide and the next word would end at 60, past 50,
// so the 11 pixels left go to the single blank. In the second, dropping the blanks at the break
// leaves "aaa" with none to stretch, so it stays 18 wide.
TEST_F(JustifiedText, BreaksBeforeTheWordThatDoesNotFit) {
  struct Case {
    const char* shows;
    const char* text;
    int width;
    std::vector<Drawn> expected;
  } cases[] = {
      {"a word cut at the edge goes whole to the next line",
       "aaa bbb ccc ddd",
       50,
       {{"aaa bbb", 0, {11, 1}, 50}, {"ccc ddd", 14, {0, 0}, 39}}},
      {"blanks at the break are dropped",
       "aaa   bbb ccc",
       40,
       {{"aaa", 0, {0, 0}, 18}, {"bbb ccc", 14, {0, 0}, 39}}},
      {"a line without blanks is cut inside the word",
       "aaaaaaaa bb",
       36,
       {{"aaaaaa", 0, {0, 0}, 36}, {"aa bb", 14, {0, 0}, 27}}},
      {"a byte wider than the line takes a line of its own, not drawn",
       "iMi",
       7,
       {{"i", 0, {0, 0}, 3}, {"i", 28, {0, 0}, 3}}},
  };
  for (const Case& c : cases) {
    canvas_.TakeOps();
    Rect r{0, 0, c.width, 1000};
    // Taken from the y of the last drawn line, so an undrawn line before it is counted: for "iMi"
    // that is 14 * (28 / 14 + 1) = 42, three lines with two drawn.
    const int height = static_cast<int>(14 * (c.expected.back().y / 14 + 1));
    EXPECT_EQ(DrawJustifiedText(canvas_, c.text, -1, r, kJustify), height) << c.shows;
    EXPECT_EQ(Lines(), c.expected) << c.shows;
  }
}

TEST_F(JustifiedText, ParagraphsEndRaggedAndCrLfAddsAnEmptyLine) {
  // Three paragraphs separated by line feeds, each two lines at width 45.
  Rect r{0, 0, 45, 1000};
  EXPECT_EQ(DrawJustifiedText(canvas_, "aa bb cc dd\nee gg hh kk\nnn oo pp qq", -1, r, kJustify),
            14 * 6);
  // "aa bb cc" is 42 wide, which leaves 3 pixels for its 2 blanks at width 45. The line before
  // each line feed keeps its natural width, like the last one.
  EXPECT_EQ(Lines(), (std::vector<Drawn>{{"aa bb cc", 0, {3, 2}, 45},
                                         {"dd", 14, {0, 0}, 12},
                                         {"ee gg hh", 28, {3, 2}, 45},
                                         {"kk", 42, {0, 0}, 12},
                                         {"nn oo pp", 56, {3, 2}, 45},
                                         {"qq", 70, {0, 0}, 12}}));

  // A carriage return and a line feed each end a line by themselves, so the pair gives an empty
  // line between. A line feed at the very end adds no further line: "aaa\n" is 14 high.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } breaks[] = {
      {"aaa\r\nbbb", {"aaa", "", "bbb"}}, {"aaa\nbbb", {"aaa", "bbb"}},
      {"aaa\rbbb", {"aaa", "bbb"}},       {"aaa\n", {"aaa"}},
      {"\n\naaa", {"", "", "aaa"}},
  };
  for (const Case& c : breaks) {
    canvas_.TakeOps();
    Rect wide{0, 0, 400, 1000};
    EXPECT_EQ(DrawJustifiedText(canvas_, c.text, -1, wide, kJustify),
              14 * static_cast<int>(c.lines.size()));
    EXPECT_EQ(canvas_.Texts(), c.lines) << c.text;
  }
}

TEST_F(JustifiedText, MeasuringGivesTheUnlimitedDrawnHeight) {
  const char* text = "aaa bbb ccc ddd eee fff ggg hhh\nkkk nnn ooo ppp qqq";
  for (unsigned extra : {0u, unsigned{DT_EXTERNALLEADING}}) {
    // The bottom starts only one pixel below the top, so the result shows that measuring ignores
    // the height given and sets the bottom to top plus height.
    Rect measured{5, 7, 70, 8};
    const int height =
        DrawJustifiedText(canvas_, text, -1, measured, kJustify | DT_CALCRECT | extra);
    EXPECT_TRUE(canvas_.Ops().empty()) << "measuring draws nothing";
    EXPECT_EQ(measured, (Rect{5, 7, 70, 7 + height}));

    Rect unlimited{5, 7, 70, 100000};
    EXPECT_EQ(DrawJustifiedText(canvas_, text, -1, unlimited, kJustify | extra), height);
    const int line_height = extra ? 15 : 14;
    EXPECT_EQ(static_cast<int>(canvas_.TakeOps().size()) * line_height, height);
  }

  Rect narrow{0, 0, 7, 0};
  EXPECT_EQ(DrawJustifiedText(canvas_, "iMi", -1, narrow, kJustify | DT_CALCRECT), 42);
  // "M" is 8 wide and cannot be split to fit 7, so the right edge moves from 7 to 8; the three
  // lines make 42.
  EXPECT_EQ(narrow, (Rect{0, 0, 8, 42})) << "the over-wide byte widens the rectangle";
}

// A line is drawn if its lower edge is at most the height plus one: three lines need 42, so bottom
// 40 gives two and 41 gives three. The returned height covers the drawn lines only.
TEST_F(JustifiedText, DrawingStopsAtTheLastLineThatFits) {
  const char* text = "aa\nbb\ncc\ndd\nee";
  struct Case {
    int bottom;
    int lines;
  } cases[] = {
      {0, 1},   // the first line is always drawn
      {27, 2},  // room is the height + 1
      {40, 2}, {41, 3}, {1000, 5},
  };
  for (const Case& c : cases) {
    canvas_.TakeOps();
    Rect r{0, 0, 100, c.bottom};
    EXPECT_EQ(DrawJustifiedText(canvas_, text, -1, r, kJustify), 14 * c.lines) << c.bottom;
    EXPECT_EQ(static_cast<int>(canvas_.Ops().size()), c.lines) << c.bottom;
    EXPECT_EQ(r.bottom, c.bottom) << "drawing leaves the rectangle alone";
  }
}

TEST_F(JustifiedText, OtherFormatsArePlainDrawTextAndNilDrawsNothing) {
  // A second canvas with the same font serves as the reference, and each call gets its own
  // rectangle, so neither drawing can affect the other.
  RecordingCanvas plain;
  plain.SetFont(canvas_.GetFont());
  const unsigned banner = DT_CENTER | DT_SINGLELINE;
  Rect a{0, 0, 200, 30};
  Rect b = a;
  EXPECT_EQ(DrawJustifiedText(canvas_, "CAPITULO 1", -1, a, banner),
            ui::DrawText(plain, "CAPITULO 1", b, banner));
  ASSERT_EQ(canvas_.Ops().size(), plain.Ops().size());
  EXPECT_EQ(canvas_.Ops()[0].at, plain.Ops()[0].at);
  canvas_.TakeOps();

  Rect r{0, 0, 100, 100};
  EXPECT_EQ(DrawJustifiedText(canvas_, nullptr, -1, r, kJustify), 0);
  EXPECT_EQ(DrawJustifiedText(canvas_, "", -1, r, kJustify), 0);
  EXPECT_TRUE(canvas_.Ops().empty());
  EXPECT_EQ(DrawJustifiedText(canvas_, "aaa bbb", 3, r, kJustify), 14);
  EXPECT_EQ(canvas_.Texts(), std::vector<std::string>{"aaa"}) << "count bytes only";
}

// Bounds the metric calls by the length of the text, so a line breaker that measured each line
// again from its start for every byte would fail.
TEST_F(JustifiedText, MetricCallsStayWithinTwoPerByteAndOnePerLine) {
  std::string text;
  // Words cycle through lengths 1 to 9, and every 23rd is followed by a line feed, which mixes
  // wrapped lines with paragraph ends.
  for (int i = 0; text.size() < 4096; ++i) {
    text += std::string(1 + i % 9, static_cast<char>('a' + i % 5));
    text += i % 23 == 22 ? '\n' : ' ';
  }
  // The huge bottom keeps drawing from stopping early, so the whole text is broken into lines.
  Rect r{0, 0, 150, 1 << 30};
  const int before = canvas_.MetricsCalls();
  const int height = DrawJustifiedText(canvas_, text.c_str(), -1, r, kJustify);
  const int lines = height / 14;
  EXPECT_LE(canvas_.MetricsCalls() - before, 2 * static_cast<int>(text.size()) + lines);
  EXPECT_GT(lines, 100);
}

}  // namespace
}  // namespace velor::navi
