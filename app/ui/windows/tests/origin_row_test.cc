// Origin rows: the run list from a row's text and kind, and the painting
// and measuring that both read it.
#include "ui/windows/origin_row.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/headless/recording_canvas.h"

namespace velor::navi {
namespace {

using namespace ui;  // colours, fonts and geometry

using ui::headless::DrawOp;
using ui::headless::RecordingCanvas;

TEST(OriginRow, RunsFromTextKindAndSelection) {
  using R = OriginRowRun;
  struct Case {
    const char* name;
    const char* text;
    // Three independent inputs: heading adds the rule, marked gives maroon, and selected drops the
    // colour whatever the other two say. A colon splits the text after it, and the weight moves: a
    // marked row keeps bold before the colon, a heading after it.
    bool heading, marked, selected;
    OriginRowLayout row;
  } cases[] = {
      {"heading: bold with a rule", "TERCEROS", true, false, false,
       {{R{"TERCEROS", true, clWindowText}}, true}},
      {"plain entry", "US, CA", false, false, false, {{R{"US, CA", false, clWindowText}}, false}},
      {"kind 2: bold maroon", "K1US, CA", false, true, false, {{R{"K1US, CA", true, clMaroon}}, false}},
      {"kind 2 selected: the highlight colour", "K1US", false, true, true,
       {{R{"K1US", true, std::nullopt}}, false}},
      {"colon: bold part then regular maroon", "K1: US, CA", false, true, false,
       {{R{"K1:", true, clMaroon}, R{" US, CA", false, clMaroon}}, false}},
      {"heading with a colon: regular, then bold", "SPG: A", true, false, false,
       {{R{"SPG:", false, clWindowText}, R{" A", true, clWindowText}}, true}},
      {"only the first colon splits", "a:b:c", false, false, true,
       {{R{"a:", false, std::nullopt}, R{"b:c", false, std::nullopt}}, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OriginRowRuns(c.text, c.heading, c.marked, c.selected), c.row) << c.name;
}

TEST(OriginRow, DrawsTheRunsSideBySideAndMeasuresWhatItDraws) {
  const ui::Font base{"MS Sans Serif", 8, 0, clWindowText};
  for (const OriginRowLayout& row :
       {OriginRowRuns("K1: US, CA", false, true, false), OriginRowRuns("TERCEROS", true, false, false),
        OriginRowRuns("SPG: A", true, false, true)}) {
    RecordingCanvas canvas;
    canvas.SetFont(base);
    // None of the runs names this colour, so a run without a colour of its own can be told apart:
    // it must come out in what the canvas already had.
    canvas.SetTextColor(ui::clHighlightText);
    const ui::Rect rect{10, 20, 300, 36};
    DrawOriginRow(canvas, base, ui::clWindow, row, rect);
    const auto& ops = canvas.Ops();
    ASSERT_FALSE(ops.empty());
    // The background fill has to come first, because a later one would cover the text.
    EXPECT_EQ(ops[0].kind, DrawOp::Kind::Fill);
    EXPECT_EQ(ops[0].box, rect);
    EXPECT_EQ(ops[0].brush_color, ui::clWindow);
    // x is where the next run must start, and right is the furthest text edge so far, which the
    // measured width is compared with at the end.
    int x = rect.left + kOriginRowIndent, right = x;
    std::size_t run = 0;
    bool ruled = false;
    for (const DrawOp& op : ops) {
      if (op.kind == DrawOp::Kind::Text) {
        // Stops before the index below could pass the end of the runs if more texts were drawn
        // than the row has.
        ASSERT_LT(run, row.runs.size());
        EXPECT_EQ(op.text, row.runs[run].text);
        EXPECT_EQ(op.at, (ui::Point{x, rect.top}));
        EXPECT_EQ((op.font.style & ui::kBold) != 0, row.runs[run].bold) << op.text;
        EXPECT_EQ(op.text_color, row.runs[run].color.value_or(ui::clHighlightText)) << op.text;
        x = op.box.right;
        right = std::max(right, op.box.right);
        ++run;
      } else if (op.kind == DrawOp::Kind::Line) {
        ruled = true;
        EXPECT_EQ(op.pen_color, ui::clBtnShadow);
        // The rule starts at x 0, not at the row's left edge of 10, and lies on the last pixel row
        // inside the rectangle: bottom 36 gives y 35.
        EXPECT_EQ(op.at, (ui::Point{0, rect.bottom - 1}));
        EXPECT_EQ(op.to, (ui::Point{rect.right, rect.bottom - 1}));
      }
    }
    EXPECT_EQ(run, row.runs.size());
    EXPECT_EQ(ruled, row.rule);
    // The measured width counts from the row's left edge, so it includes the indent.
    EXPECT_EQ(rect.left + MeasureOriginRow(canvas, base, row), right);
    // Both drawing and measuring have run by now, and neither may leave its own font or colour on
    // the canvas.
    EXPECT_EQ(canvas.GetFont(), base);
    EXPECT_EQ(canvas.GetTextColor(), ui::clHighlightText);
  }
}

}  // namespace
}  // namespace velor::navi
