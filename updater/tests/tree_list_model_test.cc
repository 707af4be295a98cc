/*
 * Checks the pixel geometry, scrolling, hit testing and painting of a multi-column tree list
 * without opening a window. A fixture measures the model at 400 by 200 with a test font and gives
 * it three lines, the second of them one level in. The tests then either ask the model for its
 * numbers or let it paint on a recording canvas and search the recorded operations. Measuring
 * comes first, because the column widths that the other expectations build on are derived from the
 * font.
 */
#include "ui/tree_list_model.h"

#include <gtest/gtest.h>

#include "ui/headless/recording_canvas.h"

namespace velor::updater::gui {
namespace {

using velor::ui::Point;
using velor::ui::Rect;
using velor::ui::headless::DrawOp;
using velor::ui::headless::RecordingCanvas;

// "MS Sans Serif" 8 on the test font: height 14, advances 3 / 6 / 8.
struct TreeList {
  velor::ui::Font font;
  RecordingCanvas canvas;
  XTreeListModel model;
  TreeList(int width = 400, int height = 200) {
    canvas.SetFont(font);
    // The last argument is the scroll bar's width, held back from the first column: 400 - 77 - 62
    // - 17 leaves it 244.
    model.Measure(canvas.Metrics(), width, height, 17);
    model.Rows() = {{{"Aranceles", "10.1.100", "05-03-2026"}, 0, true, false, true},
                    {{"Textos", "2.0.1", "01-01-2026"}, 1, false, true, false},
                    {{std::string(50, 'M'), "1.1.1", "02-02-2026"}, 0, false, false, false}};
  }
  std::vector<DrawOp> Paint(int current, bool focused, bool enabled = true) {
    // Dropping what was recorded earlier makes the result hold this paint alone.
    canvas.TakeOps();
    model.Paint(canvas, font, current, focused, enabled);
    return canvas.TakeOps();
  }
};

// Matching by prefix also finds a label that was cut with an ellipsis. The pointer goes into
// `ops`, so it must not be used after that vector is assigned the next paint.
const DrawOp* TextOp(const std::vector<DrawOp>& ops, const std::string& prefix) {
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Kind::Text && op.text.rfind(prefix, 0) == 0) return &op;
  return nullptr;
}

TEST(TreeListModelTest, ColumnsAndHeaderFromTheFont) {
  TreeList t;
  // "10.10.100.100" 69 + "W" 8; "99/99/9999" 54 + 8; the rest less a scroll bar.
  EXPECT_EQ(77, t.model.Columns()[1].width);
  EXPECT_EQ(62, t.model.Columns()[2].width);
  EXPECT_EQ(400 - 77 - 62 - 17, t.model.Columns()[0].width);
  EXPECT_EQ(18, t.model.HeaderHeight());
  EXPECT_EQ((Rect{244, 0, 321, 18}), t.model.HeaderItem(1));
  EXPECT_EQ(CellAlign::Left, t.model.Columns()[0].align);
  EXPECT_EQ(CellAlign::Right, t.model.Columns()[2].align);
}

TEST(TreeListModelTest, HorizontalScrolling) {
  TreeList t;
  // 244 + 77 + 62 and the 17 held back make 400, exactly the page, so the limit itself still
  // counts as fitting.
  EXPECT_FALSE(t.model.HScrollShown()) << "the columns fit exactly";
  t.model.SetColumnWidth(0, 300);  // a divider dragged: the width follows at once
  EXPECT_EQ(300, t.model.Columns()[0].width);
  ASSERT_TRUE(t.model.HScrollShown());
  // 300 + 77 + 62 + 17. With a page of 400 the furthest position is 456 - 400 = 56, the largest
  // value in the table below.
  EXPECT_EQ(456, t.model.HScrollRange());
  EXPECT_EQ(400, t.model.HScrollPage());
  struct Step {
    HScroll code;
    int thumb;
    int pos;
  } steps[] = {
      {HScroll::LineRight, 0, 6},   {HScroll::LineRight, 0, 12}, {HScroll::LineLeft, 0, 6},
      {HScroll::PageRight, 0, 56},  {HScroll::LineLeft, 0, 50},  {HScroll::PageLeft, 0, 0},
      {HScroll::LineLeft, 0, 0},    {HScroll::Thumb, 1000, 56},  {HScroll::Thumb, 20, 20},
      {HScroll::Left, 0, 0},        {HScroll::Right, 0, 56},
  };
  // Each step starts from the position the one before it left, so the order of the table matters:
  // PageRight from 6 is clamped to 56, and LineLeft then takes off 6 to give 50.
  for (const Step& s : steps) {
    t.model.Scroll(s.code, s.thumb);
    EXPECT_EQ(s.pos, t.model.HScrollPos()) << static_cast<int>(s.code);
  }
  EXPECT_EQ((Rect{300 - 56, 0, 377 - 56, 18}), t.model.HeaderItem(1)) << "shifted by the position";
  // The range of 456 now fits in 500, so the old position of 56 has to return to 0 or the columns
  // would stay shifted.
  t.model.Resize(500, 200);
  EXPECT_FALSE(t.model.HScrollShown());
  EXPECT_EQ(0, t.model.HScrollPos());
  t.model.SetColumnWidth(2, -5);
  EXPECT_EQ(0, t.model.Columns()[2].width);
}

TEST(TreeListModelTest, HitTests) {
  TreeList t;
  struct Case {
    const char* shows;
    Point at;
    int line, column;
    bool state_image, divider;
  } cases[] = {
      {"header divider of column 1", {244 + 2, 5}, -1, 0, false, true},
      {"header text", {100, 5}, -1, 0, false, false},
      {"first line's check box", {20, 18 + 9}, 0, 0, true, false},
      {"a child's check box is one indent in", {19 + 19 + 2, 36 + 9}, 1, 0, true, false},
      {"the child's line left of its box", {20, 36 + 9}, 1, 0, false, false},
      {"right of the text, in the date column", {330, 18 + 9}, 0, 2, false, false},
      {"right of the last column", {395, 18 + 9}, 0, -1, false, false},
      {"below the lines", {20, 18 + 18 * 5}, -1, 0, false, false},
  };
  // Header and lines are 18 high, so the three lines end at 72 and y = 108 is below them. A line
  // can be hit with column -1, as x = 395 lies past the last column's edge at 383.
  for (const Case& c : cases) {
    TreeListHit h = t.model.HitTest(c.at);
    EXPECT_EQ(c.line, h.line) << c.shows;
    EXPECT_EQ(c.column, h.column) << c.shows;
    EXPECT_EQ(c.state_image, h.state_image) << c.shows;
    EXPECT_EQ(c.divider, h.header_divider) << c.shows;
  }
}

TEST(TreeListModelTest, CellsOnTheCanvas) {
  TreeList t;
  auto ops = t.Paint(/*current=*/1, /*focused=*/true);
  // Insets 2 left and 4 right, aligned as the header, centred in the line.
  const DrawOp* version = TextOp(ops, "10.1.100");
  ASSERT_NE(nullptr, version);
  // The text is 42 wide, six digits of 6 and two dots of 3, and ends 4 short of the column's edge
  // at 321.
  EXPECT_EQ(321 - 4 - 42, version->box.left) << "right aligned";
  // A text 14 high in a line of 18 leaves 4, half of it above.
  EXPECT_EQ(18 + 2, version->box.top) << "vertically centred";
  const DrawOp* label = TextOp(ops, "Aranceles");
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(19 + 16 + 1 + 2, label->box.left);
  EXPECT_EQ(velor::ui::clWindowText, label->text_color);
  // Too long for its cell: cut with an ellipsis inside the inset.
  const DrawOp* longer = TextOp(ops, "MMM");
  ASSERT_NE(nullptr, longer);
  EXPECT_EQ("...", longer->text.substr(longer->text.size() - 3));
  EXPECT_LE(longer->box.right, 244 - 4);
  // The grey line is selected and focused: drawn in the highlight text.
  EXPECT_EQ(velor::ui::clHighlightText, TextOp(ops, "Textos")->text_color);
  ops = t.Paint(1, /*focused=*/false);
  EXPECT_EQ(velor::ui::clGrayText, TextOp(ops, "Textos")->text_color) << "grey unless focused";
  EXPECT_EQ(velor::ui::clGrayText, TextOp(ops, "2.0.1")->text_color);
  ops = t.Paint(0, false);
  EXPECT_EQ(velor::ui::clGrayText, TextOp(ops, "Textos")->text_color);
  EXPECT_EQ(velor::ui::clWindowText, TextOp(ops, "Aranceles")->text_color);
  // A sunken edge at the right of every column, over the tree's height.
  for (int right : {244, 321, 383}) {
    bool found = false;
    for (const DrawOp& op : ops)
      if (op.kind == DrawOp::Kind::Line && op.at == Point{right - 2, 18} &&
          op.to == Point{right - 2, 200})
        found = true;
    EXPECT_TRUE(found) << right;
  }
  // The focus frame: around the current line's first cell, only when focused.
  auto frame_top = [](const std::vector<DrawOp>& o, Rect cell) {
    // The top edge is enough to recognise the frame.
    for (const DrawOp& op : o)
      if (op.kind == DrawOp::Kind::Line && op.at == Point{cell.left, cell.top} &&
          op.to == Point{cell.right - 1, cell.top})
        return true;
    return false;
  };
  EXPECT_TRUE(frame_top(t.Paint(1, true), t.model.LabelCell(1)));
  EXPECT_FALSE(frame_top(t.Paint(1, false), t.model.LabelCell(1)));
  // Disabled: grey everywhere.
  ops = t.Paint(0, true, /*enabled=*/false);
  EXPECT_EQ(velor::ui::clGrayText, TextOp(ops, "Aranceles")->text_color);
}

}  // namespace
}  // namespace velor::updater::gui
