// The page model on the headless platform: its content rectangle, filling,
// moves, GotoItem, Invalidate, the paint rules, the display list, marks, the
// scroll bar, failures of the source and re-entry.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/objpage/tests/page_fixture.h"

namespace velor::navi::testing {
namespace {

using ui::Rect;
using ui::headless::DrawOp;

using Positions = std::vector<int>;

// The expected rectangles all start from a client area of 202 by 100. Bevels inset the left and
// right edges, while a single border insets all four sides. With bevel width 3 and border width 5,
// left is 3 + 5 = 8, right 202 - 8 = 194, top 5 and bottom 95. Aligned children then take their
// room inside that frame: a top child of 18 inside a border of 3 puts the content's top at 21. An
// alNone child takes nothing.
TEST_F(PageTest, ContentRectTable) {
  constexpr TBorderStyle kNone = TBorderStyle::bsNone, kSingle = TBorderStyle::bsSingle;
  struct Case {
    const char* shows;
    TPanelBevel inner, outer;
    int bevel_width = 1;
    TBorderStyle border_style = TBorderStyle::bsNone;
    int border_width = 0;
    std::vector<AlignedChild> children;
    // Oversized insets can leave this rectangle inverted: in the INT_MAX case left is 202 and
    // right is 0, so code using it can't assume that left is at most right.
    Rect content;
  } cases[] = {
      {"the raised outer bevel narrows left and right only", TPanelBevel::bvNone,
       TPanelBevel::bvRaised, 1, kNone, 0, {}, {1, 0, 201, 100}},
      {"no bevel", TPanelBevel::bvNone, TPanelBevel::bvNone, 1, kNone, 0, {}, {0, 0, 202, 100}},
      {"inner and outer bevels", TPanelBevel::bvLowered, TPanelBevel::bvRaised, 1, kNone, 0, {},
       {2, 0, 200, 100}},
      {"each bevel takes BevelWidth", TPanelBevel::bvLowered, TPanelBevel::bvRaised, 4, kNone, 0,
       {}, {8, 0, 194, 100}},
      {"a border width without a border style takes nothing", TPanelBevel::bvNone,
       TPanelBevel::bvRaised, 3, kNone, 5, {}, {3, 0, 199, 100}},
      {"a single border takes BorderWidth on all four sides", TPanelBevel::bvNone,
       TPanelBevel::bvRaised, 3, kSingle, 5, {}, {8, 5, 194, 95}},
      {"a single border of width 0 takes nothing", TPanelBevel::bvNone, TPanelBevel::bvNone, 1,
       kSingle, 0, {}, {0, 0, 202, 100}},
      {"a bevel width below 1 counts as 1", TPanelBevel::bvNone, TPanelBevel::bvRaised, -7, kNone,
       0, {}, {1, 0, 201, 100}},
      {"a negative border width counts as 0", TPanelBevel::bvNone, TPanelBevel::bvNone, 1,
       kSingle, -3, {}, {0, 0, 202, 100}},
      {"insets wider than the client stop at its far edge", TPanelBevel::bvLowered,
       TPanelBevel::bvRaised, INT_MAX, kSingle, INT_MAX, {}, {202, 100, 0, 0}},
      {"aligned children inside the border", TPanelBevel::bvNone, TPanelBevel::bvRaised, 2,
       kSingle, 3,
       {{TAlign::alTop, {0, 18}}, {TAlign::alRight, {40, 0}}},
       {5, 21, 157, 97}},
      {"aligned children on each side", TPanelBevel::bvNone, TPanelBevel::bvRaised, 1, kNone, 0,
       {{TAlign::alTop, {0, 18}},
        {TAlign::alBottom, {0, 7}},
        {TAlign::alLeft, {30, 0}},
        {TAlign::alRight, {40, 0}},
        {TAlign::alNone, {50, 50}}},
       {31, 18, 161, 93}},
  };
  // One page serves all the cases, so each pass sets all six inputs again; a setting left out here
  // would leak from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    page.SetBevelInner(c.inner);
    page.SetBevelOuter(c.outer);
    page.SetBevelWidth(c.bevel_width);
    page.SetBorderStyle(c.border_style);
    page.SetBorderWidth(c.border_width);
    page.SetAlignedChildren(c.children);
    EXPECT_EQ(page.ContentRect(), c.content);
  }
}

TEST_F(PageTest, PanelDefaultsAndFrameSettingsRefill) {
  // A page made here, without the fixture's settings, is what shows the real defaults.
  TObjectPage fresh;
  EXPECT_EQ(fresh.BevelInner(), TPanelBevel::bvNone);
  EXPECT_EQ(fresh.BevelOuter(), TPanelBevel::bvRaised);
  EXPECT_EQ(fresh.BevelWidth(), 1);
  EXPECT_EQ(fresh.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(fresh.BorderWidth(), 0);

  // Five rows of 20 fill the page; a border of 10 leaves room for four,
  // rows start below it and span the narrower content.
  Activate();
  ASSERT_EQ(page.VisibleCount(), 5);
  int layouts = 0;
  page.OnLayout = [&] { ++layouts; };
  // The width is set while the style is still bsNone, so it is stored without effect. The next
  // style change brings it in: the content height falls from 100 to 80, which holds four rows of
  // 20.
  page.SetBorderWidth(10);
  EXPECT_EQ(page.VisibleCount(), 5) << "no border style: the content is unchanged";
  page.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_GE(layouts, 1) << "the host frames the page anew";
  Paint();
  EXPECT_EQ(RowPositions(), (Positions{10, 20, 30, 40}));
  EXPECT_EQ(page.Row(0).Top, 10);
  // Counting starts again so that the check below sees just the repeated style, not the frame
  // change before it.
  layouts = 0;
  page.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(layouts, 0) << "an unchanged style tells nothing";
  // The left edge is bevel 6 plus border 10, or 16, and the right edge 202 - 16 = 186. The bar
  // takes the last 17 pixels of that, from 169 to 186, which is why the test first asserts that
  // the bar is visible.
  page.SetBevelWidth(6);
  ASSERT_TRUE(page.ScrollBar().Visible);
  EXPECT_EQ(page.ContentRect(), (Rect{16, 10, 186 - 17, 90})) << "inside the frame, by the bar";
  EXPECT_EQ(page.ScrollBarBounds(), (Rect{169, 10, 186, 90})) << "the bar inside the border too";
}

// Outwards in, the frame is two rings of outer bevel (offsets 0 and 1), a band of three pixels (2
// to 4) and two rings of inner bevel (5 and 6). Each ring is four joined lines starting at the
// bottom left corner. The last line ends one pixel past the left edge, because a line leaves out
// its end point; for the outermost ring that end is x = -1, which prints as "--1".
TEST_F(PageTest, PanelPaintsBevelsOfBevelWidthAroundTheBorderBand) {
  TObjectPage small;
  small.SetClientSize({20, 16});
  small.SetColor(ui::clWindow);
  small.SetBevelOuter(TPanelBevel::bvRaised);
  small.SetBevelInner(TPanelBevel::bvLowered);
  small.SetBevelWidth(2);
  small.SetBorderWidth(3);  // painted whatever the border style
  ui::headless::RecordingCanvas panel;
  small.Paint(panel);
  // Fills and lines are turned into short strings, F for a box and L for a line with its colour in
  // hex, so that one comparison checks coordinates, colours and painting order together. Other
  // kinds of drawing are skipped.
  std::vector<std::string> shapes;
  for (const DrawOp& op : panel.Ops()) {
    char b[64];
    if (op.kind == DrawOp::Kind::Line)
      std::snprintf(b, sizeof b, "L %d,%d-%d,%d %X", op.at.x, op.at.y, op.to.x, op.to.y,
                    static_cast<unsigned>(op.pen_color));
    else if (op.kind == DrawOp::Kind::Fill)
      std::snprintf(b, sizeof b, "F %d,%d,%d,%d %X", op.box.left, op.box.top, op.box.right,
                    op.box.bottom, static_cast<unsigned>(op.brush_color));
    else
      continue;
    shapes.push_back(b);
  }
  // The raised outer bevel, highlight (80000014) over shadow (80000010), two
  // rings; three pixels of the page's colour; the lowered inner bevel, two
  // rings the other way round.
  EXPECT_EQ(shapes, (std::vector<std::string>{
                        "F 0,0,20,16 80000005",
                        "L 0,15-0,0 80000014", "L 0,0-19,0 80000014", "L 19,0-19,15 80000010",
                        "L 19,15--1,15 80000010",
                        "L 1,14-1,1 80000014", "L 1,1-18,1 80000014", "L 18,1-18,14 80000010",
                        "L 18,14-0,14 80000010",
                        "L 5,10-5,5 80000010", "L 5,5-14,5 80000010", "L 14,5-14,10 80000014",
                        "L 14,10-4,10 80000014",
                        "L 6,9-6,6 80000010", "L 6,6-13,6 80000010", "L 13,6-13,9 80000014",
                        "L 13,9-5,9 80000014",
                    }));
}

// The top child is placed first at full width, then the bar at the right edge, then the right
// child beside the bar. From the right: 201 - 17 = 184 for the bar, 184 - 30 = 154 for the panel,
// and the content ends at 154.
TEST_F(PageTest, HeaderOnTopPanelAndBarOnTheRight) {
  page.SetAlignedChildren({{TAlign::alTop, {0, 20}}, {TAlign::alRight, {30, 0}}});
  Activate();  // 20 items, four rows: the bar shows
  ASSERT_TRUE(page.ScrollBar().Visible);
  // The bounds come back in the order in which the children were passed, so index 0 is the header
  // and index 1 the right panel.
  const std::vector<Rect> children = page.AlignedChildBounds();
  EXPECT_EQ(children[0], (Rect{1, 0, 201, 20})) << "the header spans the width";
  EXPECT_EQ(page.ScrollBarBounds(), (Rect{184, 20, 201, 100})) << "17 wide, below the header";
  EXPECT_EQ(children[1], (Rect{154, 20, 184, 100})) << "the panel left of the bar";
  EXPECT_EQ(page.ContentRect(), (Rect{1, 20, 154, 100}));
}

// Positions run in tens from 10, and the list of heights repeats along the source. From 180 with
// rows of 20, the items 180, 190 and 200 use 60 pixels, and the 40 left over take 170 and 160 on
// top when OptimizeSpace is set. With heights 20, 20, 20, 90 and a start at 30, item 40 is too
// tall for the remaining 80 pixels, so 20 and 10 go on top instead.
TEST_F(PageTest, FillFromTable) {
  struct Case {
    const char* shows;
    std::vector<int> heights;
    // Goes into OptimizeSpace: whether room left below the source's last item is filled with
    // earlier items.
    bool optimize;
    int from;  // 0: no item (the first)
    std::set<int> unreadable;
    Positions rows;
  } cases[] = {
      {"no item: from the first", {20}, true, 0, {}, {10, 20, 30, 40, 50}},
      {"the middle", {20}, true, 40, {}, {40, 50, 60, 70, 80}},
      {"near the end, topped up with earlier items", {20}, true, 180, {}, {160, 170, 180, 190, 200}},
      {"near the end without OptimizeSpace: blank below", {20}, false, 180, {}, {180, 190, 200}},
      {"the last item without OptimizeSpace", {20}, false, 200, {}, {200}},
      {"a first row taller than the page stands alone", {20, 20, 150}, true, 30, {}, {30}},
      {"earlier items that fit in what is left come on top", {20, 20, 20, 90}, true, 30, {},
       {10, 20, 30}},
      {"an unreadable start leaves the page empty", {20}, true, 40, {40}, {}},
      {"varying heights fill to the last that fits", {30, 20, 50}, false, 10, {}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    source.SetHeights(c.heights);
    source.SetUnreadable(c.unreadable);
    page.OptimizeSpace = c.optimize;
    page.SetActive(true);
    // A position turns into a zero-based index by position / 10 - 1, so 180 is item 17. A null
    // pointer asks for a fill from the first item.
    auto from = c.from ? std::make_unique<FakeItem>(source, c.from / 10 - 1) : nullptr;
    page.FillFrom(from.get());
    // The caller's item is destroyed before the rows are looked at, so a page that had kept the
    // borrowed pointer would be caught here.
    from.reset();
    EXPECT_EQ(RowPositions(), c.rows);
    CheckConsistent();
    // Deactivating ends the case, so the next one builds its page from nothing.
    page.SetActive(false);
  }
}

TEST(PageFill, ZeroAndNegativeHeightsCountAsOnePixel) {
  // Locals are destroyed in reverse order, so the page goes before the source it points to, and
  // both go before the platform. Keep this order of declaration.
  ui::headless::Headless ui;
  FakeSource source(1000);
  source.SetHeights({0, -5, 1});
  TObjectPage page;
  page.SetClientSize({202, 100});
  page.SetSource(&source);
  // Without a count the bar stays hidden, which keeps a second fill for the bar out of the walk
  // count below.
  source.SetReportsCount(false);
  page.SetActive(true);
  EXPECT_EQ(page.VisibleCount(), 100) << "one row a pixel of the content height";
  EXPECT_EQ(page.Row(99).Top, 99);
  // With 100 rows the limit is 2 * 100 + 5 = 205 calls, far below the 1000 items, so a fill that
  // ran on to the source's end would fail here.
  EXPECT_LT(source.WalkCalls(), 2 * page.VisibleCount() + 5)
      << "the fill does not walk the whole source";
}

// A source may give any height. However tall its items and wherever the
// content rectangle lies (here a top margin below the page's own bottom),
// every row keeps a place that an item can still draw at: text boxes end
// below where they start, and a row's bottom lies below its top.
TEST(PageFill, HugeHeightsKeepRowsDrawable) {
  ui::headless::Headless ui;
  FakeSource source(2535);
  // INT_MAX - 10 is the item that matters: adding it to any top of 11 or more would overflow an
  // int. The heights 0 and -1 test the lower end, where a row still has to be one pixel high.
  source.SetHeights({0, -1, 16, INT_MAX - 10, 2, 64, 64, 64, 64, 64, 64, 56, 64, 64, 2});
  source.SetReportsCount(true);
  source.SetUnreadable({30, 70, 990});
  TObjectPage page;
  page.OptimizeSpace = true;
  page.MultiSelect = true;
  // The margin of 500 exceeds the client height of 255, so rows start out below the visible page.
  page.MarginTop = 500;
  page.SetClientSize({160, 255});
  page.SetSource(&source);
  ui::headless::RecordingCanvas canvas;
  page.SetActive(true);
  // A page down, then a source whose Prior fails after two more calls:
  // the line moves that follow rebuild the page around the tall item.
  const std::function<void()> steps[] = {
      [&] { page.PageDown(false); },
      [&] { source.ThrowFrom(kPrior, 2); },
      [&] { page.LineDown(true); },
      [&] { page.LineUp(false); },
  };
  int step = 0;
  for (const auto& run : steps) {
    ++step;
    // A failing step is expected and swallowed, since what counts is the state it leaves behind.
    // The paint has its own try block because it can call the failing source too.
    try {
      run();
    } catch (const std::runtime_error&) {
    }
    try {
      page.Paint(canvas);
    } catch (const std::runtime_error&) {
    }
    // Taking the operations empties the canvas, so each step is judged by its own drawing.
    for (const DrawOp& op : canvas.TakeOps()) {
      if (op.kind == DrawOp::Kind::Text) EXPECT_GE(op.box.bottom, op.box.top) << "step " << step;
    }
    for (int i = 0; i < page.VisibleCount(); ++i) {
      EXPECT_GE(page.Row(i).Height, 1);
      EXPECT_LE(page.Row(i).Height, kMaxRowCoordinate);
      EXPECT_LE(page.Row(i).Top, kMaxRowCoordinate) << "step " << step << " row " << i;
    }
  }
}

// The moves on a source of 20 items of 20 pixels (five rows a page).
TEST_F(PageTest, MovesTable) {
  // Trace of LineUp on the top row, same heights, rows 40, 50, 60: the last row is 50 high, so
  // item 30 (50) may be inserted, but item 20 would bring the inserted total to 70 and is left
  // out. Item 60 falls off the bottom, as 50 + 30 + 20 already fill the page.
  struct Case {
    const char* shows;
    std::vector<int> heights;
    int top, row;  // the page before: filled from `top`, `row` selected
    // Page moves look for their selection after the refill. PageDown keeps the selected item if it
    // is still shown, otherwise takes row 0: from top 140 with 170 selected, the topped-up page
    // starts at 160 and 170 becomes index 1. PageUp selects the old top row, or row 0 when a tall
    // item has pushed it off the page. A page move that cannot move selects the last or the first
    // row.
    std::function<void(TObjectPage&)> move;
    Positions rows;
    int selected;  // row index after the paint that follows
  } cases[] = {
      {"LineDown inside the page", {20}, 60, 2, [](TObjectPage& p) { p.LineDown(true); },
       {60, 70, 80, 90, 100}, 3},
      {"LineDown on the last row: two rows of equal height go", {20}, 60, 4,
       [](TObjectPage& p) { p.LineDown(true); }, {80, 90, 100, 110, 120}, 3},
      {"LineDown on the last row: rows go until more than the new height", {30, 20, 50}, 10, 2,
       [](TObjectPage& p) { p.LineDown(true); }, {30, 40, 50}, 1},
      {"LineDown at the source's end does nothing", {20}, 160, 4,
       [](TObjectPage& p) { p.LineDown(true); }, {160, 170, 180, 190, 200}, 4},
      {"LineDown without Select keeps the index", {20}, 60, 4,
       [](TObjectPage& p) { p.LineDown(false); }, {80, 90, 100, 110, 120}, 4},
      {"LineDown with nothing selected selects row 0", {20}, 60, kNoRow,
       [](TObjectPage& p) { p.LineDown(true); }, {60, 70, 80, 90, 100}, 0},
      {"LineUp inside the page", {20}, 60, 2, [](TObjectPage& p) { p.LineUp(true); },
       {60, 70, 80, 90, 100}, 1},
      {"LineUp on the top row inserts one", {20}, 60, 0, [](TObjectPage& p) { p.LineUp(true); },
       {50, 60, 70, 80, 90}, 0},
      {"LineUp stops before the inserted heights pass the last row's", {30, 20, 50}, 40, 0,
       [](TObjectPage& p) { p.LineUp(true); }, {30, 40, 50}, 0},
      {"LineUp onto the source's first item", {30, 20, 50}, 20, 0,
       [](TObjectPage& p) { p.LineUp(true); }, {10, 20, 30}, 0},
      {"LineUp at the source's start does nothing", {20}, 10, 0,
       [](TObjectPage& p) { p.LineUp(true); }, {10, 20, 30, 40, 50}, 0},
      {"PageDown: the selection gone, row 0", {20}, 60, 2,
       [](TObjectPage& p) { p.PageDown(true); }, {110, 120, 130, 140, 150}, 0},
      {"PageDown near the end keeps a selection still on the page", {20}, 140, 3,
       [](TObjectPage& p) { p.PageDown(true); }, {160, 170, 180, 190, 200}, 1},
      {"PageDown at the end selects the last row", {20}, 160, 1,
       [](TObjectPage& p) { p.PageDown(true); }, {160, 170, 180, 190, 200}, 4},
      {"PageUp in the middle selects the old top", {20}, 60, 3,
       [](TObjectPage& p) { p.PageUp(true); }, {20, 30, 40, 50, 60}, 4},
      {"PageUp near the start", {20}, 20, 2, [](TObjectPage& p) { p.PageUp(true); },
       {10, 20, 30, 40, 50}, 1},
      {"PageUp at the start selects the first row", {20}, 10, 3,
       [](TObjectPage& p) { p.PageUp(true); }, {10, 20, 30, 40, 50}, 0},
      {"PageUp onto an earlier item taller than the page", {20, 20, 20, 20, 150}, 60, 2,
       [](TObjectPage& p) { p.PageUp(true); }, {50}, 0},
      {"SelectLastRow and SelectFirstRow", {20}, 60, 2,
       [](TObjectPage& p) {
         // These two take effect at once; the index is already 4 before any paint.
         p.SelectLastRow();
         EXPECT_EQ(p.SelectedIndex(), 4);
         p.SelectFirstRow();
       },
       {60, 70, 80, 90, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    source.SetHeights(c.heights);
    Activate();
    ShowAt(c.top, c.row);
    c.move(page);
    // The selected index is compared after a paint because the paint is what settles an index that
    // is pending or out of range.
    Paint();
    EXPECT_EQ(RowPositions(), c.rows);
    EXPECT_EQ(page.SelectedIndex(), c.selected);
    page.SetActive(false);
  }
}

// Three outcomes for GotoItem: an item already shown is just selected, one elsewhere becomes the
// top of a new page, and one that can't be read leaves an empty page with no selection and no bar.
TEST_F(PageTest, GotoItemOnOffAndUnreadable) {
  Activate();
  ShowAt(10, 0);
  auto item = source.ItemAt(30);
  // Reset after the item has been fetched, so that the zero below covers GotoItem and the paint
  // alone.
  source.ResetCalls();
  page.GotoItem(item.get());
  EXPECT_EQ(item->Position(), 30) << "the caller's item is only borrowed";
  item.reset();
  Paint();
  EXPECT_EQ(RowPositions(), (Positions{10, 20, 30, 40, 50}));
  EXPECT_EQ(SelectedPosition(), 30);
  EXPECT_EQ(source.Calls(kItemAt) + source.Calls(kNext) + source.Calls(kPrior), 0)
      << "an item on the page is not read again";
  EXPECT_EQ(changes, (std::vector<int>{30}));

  item = source.ItemAt(120);
  page.GotoItem(item.get());
  item.reset();
  Paint();
  EXPECT_EQ(RowPositions(), (Positions{120, 130, 140, 150, 160}));
  EXPECT_EQ(SelectedPosition(), 120);

  source.SetUnreadable({70});
  // The item is built directly from index 6, which is position (6 + 1) * 10 = 70, the one just
  // made unreadable.
  item = std::make_unique<FakeItem>(source, 6);
  page.GotoItem(item.get());
  item.reset();
  Paint();
  EXPECT_EQ(page.VisibleCount(), 0);
  EXPECT_EQ(page.Selected(), nullptr);
  EXPECT_EQ(page.SelectedIndex(), kNoRow);
  EXPECT_FALSE(page.ScrollBar().Visible);
}

// Invalidate refills from the old top and then looks for the old selection. In the shrink to 8
// items, 60, 70 and 80 are topped up with 50 and 40, which moves item 70 from index 1 to 3. With
// rows of 40 a page holds two, so the search for 50 passes 10 to 20 and 30 to 40 and stops at 50
// to 60.
TEST_F(PageTest, InvalidateKeepsTopAndSelection) {
  struct Case {
    const char* shows;
    int top, row;
    std::function<void(FakeSource&)> change;
    Positions rows;
    int selected;  // position
    // Goes by the row index, not the item: item 70 moving from index 1 to 3 raises OnChange, while
    // index 4 going from item 100 to item 80 does not.
    bool quiet;    // the same row stays selected: no OnChange
  } cases[] = {
      {"an unchanged source", 60, 3, [](FakeSource&) {}, {60, 70, 80, 90, 100}, 90, true},
      {"a shrink keeps the selection on a topped-up page", 60, 1,
       [](FakeSource& s) { s.Resize(8); }, {40, 50, 60, 70, 80}, 70, false},
      {"the selection gone: the walk stops at the end", 60, 4,
       [](FakeSource& s) { s.Resize(8); }, {40, 50, 60, 70, 80}, 80, true},
      {"taller rows: paged down to the selection", 10, 4,
       [](FakeSource& s) { s.SetHeights({40}); }, {50, 60}, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // The case before may have resized the source or changed its heights, so both are put back
    // before the page is filled.
    source.Resize(20);
    source.SetHeights({20});
    Activate();
    ShowAt(c.top, c.row);
    c.change(source);
    page.Invalidate();
    Paint();
    EXPECT_EQ(RowPositions(), c.rows);
    EXPECT_EQ(SelectedPosition(), c.selected);
    EXPECT_EQ(changes.empty(), c.quiet);
    page.SetActive(false);
  }
}

// The top is kept if the selection still fits below it. A height of 60 holds 10, 20, 30, so the
// page goes on to 40, 50, 60 to show item 50; a height of 140 holds seven rows and item 50 is
// already among them.
TEST_F(PageTest, ANewContentRectangleRefillsKeepingTopAndSelection) {
  struct Case {
    const char* shows;
    ui::Size size;
    std::vector<AlignedChild> children;
    Positions rows;
    int selected;  // position
  } cases[] = {
      {"a lower page pages down to the selection", {202, 60}, {}, {40, 50, 60}, 50},
      {"a taller page keeps its top", {202, 140}, {}, {10, 20, 30, 40, 50, 60, 70}, 50},
      {"a header taking room", {202, 100}, {{TAlign::alTop, {0, 40}}}, {40, 50, 60}, 50},
  };
  // With no count there is no bar, so the size and the header are the sole causes of a new content
  // rectangle.
  source.SetReportsCount(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // Size and children are restored while the page is inactive, so the rows set up below come
    // from the full 100 pixels.
    page.SetClientSize({202, 100});
    page.SetAlignedChildren({});
    Activate();
    ShowAt(10, 4);
    page.SetClientSize(c.size);
    page.SetAlignedChildren(c.children);
    Paint();
    EXPECT_EQ(RowPositions(), c.rows);
    EXPECT_EQ(SelectedPosition(), c.selected);
    page.SetActive(false);
  }
}

// SelectRow stores the index as given, even past the end, and the paint resolves it. The two
// negative values differ: kNoRowYet turns into row 0, while kNoRow stays and means that nothing is
// selected.
TEST_F(PageTest, PaintRulesForTheSelectedIndex) {
  struct Case {
    const char* shows;
    int index;
    int after_paint;
  } cases[] = {
      {"-1: the paint selects the first row", kNoRowYet, 0},
      {"-2: nothing is selected", kNoRow, kNoRow},
      {"beyond the rows: the last row", 7, 4},
      {"a row stays", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Activate();
    page.SelectRow(c.index);
    EXPECT_EQ(page.SelectedIndex(), c.index) << "nothing settles before the paint";
    Paint();
    EXPECT_EQ(page.SelectedIndex(), c.after_paint);
    page.SetActive(false);
  }
}

// A row's lower border belongs to it: y 20 is still row 0 and y 21 the first of row 1. So row i
// covers 20 * i + 1 to 20 * i + 20, with y 0 going to row 0 as well. A point outside the rows
// gives -1, which is not the value of kNoRow.
TEST_F(PageTest, RowAtRowBorders) {
  Activate();
  struct Case {
    int y, row;
  } cases[] = {{-1, -1}, {0, 0}, {20, 0}, {21, 1}, {40, 1}, {99, 4}, {100, 4}, {101, -1}};
  for (const Case& c : cases) EXPECT_EQ(page.RowAt(c.y), c.row) << "y " << c.y;
}

// Each row's text carries its position, its index and its flags: s on the selected row, f on all
// rows while the page has the focus, m on marked ones. After the two toggles row 1 is selected and
// marked, and row 3 is marked without being selected.
TEST_F(PageTest, DisplayListHasEachRowInItsRectangleWithItsFlags) {
  page.MultiSelect = true;
  Activate();
  page.SetFocused(true);
  page.ToggleMark(page.Row(1).Item.get(), true);
  page.ToggleMark(page.Row(3).Item.get(), false);
  int before_paint = 0;
  page.OnBeforePaint = [&](TObjectPage&) { ++before_paint; };
  // Drops what was drawn during the set-up, so the lists below describe a single paint.
  canvas.TakeOps();
  Paint();
  EXPECT_EQ(before_paint, 1);
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(texts, (std::vector<std::string>{"p10 #0 f", "p20 #1 sfm", "p30 #2 f", "p40 #3 fm",
                                             "p50 #4 f"}));
  std::vector<Rect> fills;
  for (const DrawOp& op : canvas.Ops())
    if (op.kind == DrawOp::Kind::Fill) fills.push_back(op.box);
  // One fill for the panel and one for each of the five rows. The assertion stops the test before
  // the indexing below could run past the end.
  ASSERT_EQ(fills.size(), 6u);
  EXPECT_EQ(fills[0], (Rect{0, 0, 202, 100})) << "the panel first";
  const int right = page.ContentRect().right;
  EXPECT_EQ(right, 201 - 17) << "the bar shows beside the rows";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fills[i + 1], (Rect{1, 20 * i, right, 20 * i + 20}));

  // A paint while not showing neither calls the handler nor draws any item text.
  page.SetShowing(false);
  canvas.TakeOps();
  Paint();
  EXPECT_EQ(before_paint, 1) << "no OnBeforePaint on a page that is not showing";
  EXPECT_TRUE(canvas.Texts().empty());
}

TEST_F(PageTest, MarksSurvivePagingAndGoWithSetActiveFalse) {
  Activate();
  std::vector<std::pair<int, bool>> marked;
  page.OnMarked = [&](TObjectPage&, const TObjectPageItem* item, bool on) {
    marked.push_back({item->Position(), on});
  };
  // ToggleMark returns the item's zero-based place among the marks before the call, or -1 if it
  // was not marked. A null item also gives -1 and raises no OnMarked, so the log below has three
  // entries, not four.
  EXPECT_EQ(page.ToggleMark(page.Row(2).Item.get(), false), -1);
  EXPECT_EQ(page.ToggleMark(page.Row(4).Item.get(), false), -1);
  EXPECT_EQ(page.ToggleMark(nullptr, false), -1);
  page.PageDown(true);
  page.PageUp(true);
  EXPECT_TRUE(page.IsMarked(30) && page.IsMarked(50));
  // A separate item object for position 50, not the one in the page's row, removes the mark: marks
  // are matched by the item they stand for, not by pointer. With 30 and 50 marked, its rank is 1.
  auto item = source.ItemAt(50);
  EXPECT_EQ(page.ToggleMark(item.get(), false), 1) << "the rank before the call";
  EXPECT_EQ(marked, (std::vector<std::pair<int, bool>>{{30, true}, {50, true}, {50, false}}));
  page.SetActive(false);
  EXPECT_TRUE(page.Marks().empty());
  // Activating again doesn't bring the old marks back.
  page.SetActive(true);
  EXPECT_FALSE(page.IsMarked(30));
}

// Of four calls two are reported: choosing row 2 again changes nothing, and moving to kNoRow
// raises no event, so just 30 and 40 are logged.
TEST_F(PageTest, OnChangeOnlyOnARealChange) {
  Activate();
  changes.clear();
  page.SelectRow(2);
  page.SelectRow(2);
  page.SelectRow(kNoRow);
  page.SelectRow(3);
  EXPECT_EQ(changes, (std::vector<int>{30, 40}));
}

// --- the scroll bar --------------------------------------------------------

TEST_F(PageTest, ScrollBarShowsOnlyForASizedSourceWithMoreItemsThanRows) {
  struct Case {
    const char* shows;
    int size;
    bool reports;
    bool visible;
  } cases[] = {
      {"Count 0 with thousands of items", 5000, false, false},
      {"more items than rows", 100, true, true},
      {"all items on the page", 4, true, false},
      {"exactly a page", 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    source.Resize(c.size);
    source.SetReportsCount(c.reports);
    Activate();
    EXPECT_EQ(page.ScrollBar().Visible, c.visible);
    EXPECT_EQ(page.ContentRect().right, c.visible ? 201 - 17 : 201);
    page.SetActive(false);
    EXPECT_FALSE(page.ScrollBar().Visible);
  }
}

// Index calls are for sources that report a count; without one, paging, line moves and Ctrl+End
// have to work by walking from item to item.
TEST_F(PageTest, CountZeroNeverAsksForIndexes) {
  source.Resize(5000);
  source.SetReportsCount(false);
  Activate();
  for (int i = 0; i < 7; ++i) page.PageDown(true);
  page.LineDown(true);
  page.LineUp(true);
  int key = VK_END;
  page.KeyDown(key, ssCtrl);
  // Sent after Ctrl+End on purpose: if this move were obeyed, the page would leave the end and the
  // last row would no longer be 50000.
  page.ScrollBarMoved(40);
  Paint();
  EXPECT_EQ(RowPositions().back(), 50000) << "paging still works";
  EXPECT_EQ(source.Calls(kIndexOf), 0);
  EXPECT_EQ(source.Calls(kItemAtIndex), 0);
}

TEST_F(PageTest, ScrollBarFollowsTheSelection) {
  source.Resize(100);
  int mirrored = 0;
  // Hooked up before activation, because the bar first appears while the page is being filled.
  page.OnScrollBar = [&] { ++mirrored; };
  Activate();
  EXPECT_GT(mirrored, 0) << "the host hears of the bar";
  // Bar positions are zero-based item indexes, so 100 items give a Max of 99, and LargeChange is
  // the number of rows shown.
  EXPECT_EQ(page.ScrollBar().Max, 99);
  EXPECT_EQ(page.ScrollBar().LargeChange, 5);
  // The steps build on one another: three lines down reach index 3, the next page starts at index
  // 5, and its last row is 5 + 4 = 9.
  struct Step {
    const char* shows;
    std::function<void(TObjectPage&)> move;
    int position;
  } steps[] = {
      {"down three rows", [](TObjectPage& p) { for (int i = 0; i < 3; ++i) p.LineDown(true); }, 3},
      {"a page down: row 0 of the next page", [](TObjectPage& p) { p.PageDown(true); }, 5},
      {"the last row", [](TObjectPage& p) { p.SelectLastRow(); }, 9},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.shows);
    s.move(page);
    Paint();
    EXPECT_EQ(page.ScrollBar().Position, s.position);
  }
  EXPECT_EQ(source.Calls(kItemAtIndex), 0) << "a position the selection sets is no user move";
}

// A user's move names an item index, and position = (index + 1) * 10, so 3 selects item 40 and 60
// selects item 610. The item is read by index for each move, but the page is refilled just when
// that item is not already shown. Each move also asks for the focus.
TEST_F(PageTest, UserMovesOfTheBar) {
  source.Resize(100);
  int focus_taken = 0;
  page.OnTakeFocus = [&] { ++focus_taken; };
  Activate();
  source.ResetCalls();
  page.ScrollBarMoved(3);
  Paint();
  EXPECT_EQ(RowPositions(), (Positions{10, 20, 30, 40, 50})) << "an index on the page: no refill";
  EXPECT_EQ(SelectedPosition(), 40);
  EXPECT_EQ(source.Calls(kItemAt), 0);

  page.ScrollBarMoved(60);
  Paint();
  EXPECT_EQ(RowPositions(), (Positions{610, 620, 630, 640, 650}));
  EXPECT_EQ(SelectedPosition(), 610);
  EXPECT_EQ(page.ScrollBar().Position, 60);

  // 1000 is held at Max, 99, which is the item at position 1000.
  page.ScrollBarMoved(1000);
  Paint();
  EXPECT_EQ(SelectedPosition(), 1000) << "a move past the end is held at Max";
  EXPECT_EQ(source.Calls(kItemAtIndex), 3) << "one read per move, none from the selection";
  EXPECT_EQ(focus_taken, 3);
}

// No paint is asked for in this test: the bar, the content width and the rows have to be settled
// by the time SetActive and Invalidate return.
TEST_F(PageTest, TheBarShowingRefillsOnceAtTheNarrowerWidth) {
  source.Resize(100);
  page.SetActive(true);
  EXPECT_TRUE(page.ScrollBar().Visible);
  for (int i = 0; i < page.VisibleCount(); ++i) EXPECT_EQ(page.Row(i).Top, 20 * i);
  source.ResetCalls();
  // Three items fit on the page, so the bar has to go, and its 17 pixels return to the content.
  source.Resize(3);
  page.Invalidate();
  EXPECT_FALSE(page.ScrollBar().Visible);
  EXPECT_EQ(page.ContentRect().right, 201);
  EXPECT_EQ(source.Calls(kItemAt), 2) << "the invalidation and one refill for the bar";
}

// --- failures and re-entry -------------------------------------------------

TEST_F(PageTest, AThrowingSourceLeavesThePageConsistent) {
  const std::vector<std::pair<const char*, std::function<void(TObjectPage&)>>> ops = {
      {"PageDown", [](TObjectPage& p) { p.PageDown(true); }},
      {"PageUp", [](TObjectPage& p) { p.PageUp(true); }},
      {"LineDown", [](TObjectPage& p) { p.LineDown(true); }},
      {"LineUp", [](TObjectPage& p) { p.LineUp(true); }},
      {"Invalidate", [](TObjectPage& p) { p.Invalidate(); }},
      {"Ctrl+End", [](TObjectPage& p) {
         int key = VK_END;
         p.KeyDown(key, ssCtrl);
       }},
      {"Ctrl+Home", [](TObjectPage& p) {
         int key = VK_HOME;
         p.KeyDown(key, ssCtrl);
       }},
      {"bar move", [](TObjectPage& p) { p.ScrollBarMoved(50); }},
  };
  source.Resize(100);
  for (const auto& [name, op] : ops) {
    for (int slot = kCount; slot < kSlots; ++slot) {
      for (int after = 0; after < 8; ++after) {
        SCOPED_TRACE(std::string(name) + " slot " + std::to_string(slot) + " after " +
                     std::to_string(after));
        // Passing kSlots, which is no real slot, disarms the failure, so activation and ShowAt
        // can't throw.
        source.ThrowFrom(kSlots);
        Activate();
        // Item 400 is far from both ends of the 100 items, which leaves the moves room in either
        // direction; row 4 is the last row, so LineDown has to scroll.
        ShowAt(400, 4);
        source.ThrowFrom(static_cast<Slot>(slot), after);
        // Not all combinations throw, since an operation may finish without reaching the armed
        // call; the selection check below applies to those that did.
        bool threw = false;
        try {
          op(page);
        } catch (const std::runtime_error&) {
          threw = true;
        }
        CheckConsistent();
        if (threw) {
          // After a failure an index may not point at a missing row: either nothing is selected or
          // there is an item behind the index.
          EXPECT_TRUE(page.SelectedIndex() == kNoRow || page.Selected() != nullptr);
        }
        source.ThrowFrom(kSlots);
        page.LineDown(true);  // still usable
        Paint();
        page.SetActive(false);
        // No item may outlive the deactivated page, including those fetched just before the
        // exception.
        EXPECT_EQ(source.LiveItems(), 0);
      }
    }
  }
}

// The same PageDown is run twice from the same start, first undisturbed and then with input, moves
// and paints fired from inside each source call. Equal rows and selection show that the nested
// calls were turned away and not carried out or queued for later.
TEST_F(PageTest, NeverReEnteredWhileASourceCallPumpsEvents) {
  source.Resize(100);
  // The same move without interference, for comparison.
  Activate();
  ShowAt(400, 4);
  page.PageDown(true);
  Paint();
  const Positions expected_rows = RowPositions();
  const int expected_selected = page.SelectedIndex();
  page.SetActive(false);

  Activate();
  ShowAt(400, 4);
  int repaints = 0;
  // Set after ShowAt, so the repaint requests of the set-up are not counted.
  page.OnRepaint = [&] { ++repaints; };
  int pumped = 0;
  ui::headless::RecordingCanvas expose;
  source.SetHook([&](Slot) {
    ++pumped;
    int key = VK_DOWN;
    page.KeyDown(key, 0);
    page.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 5);
    page.ScrollBarMoved(90);
    page.LineUp(true);
    page.Paint(expose);
    ui.Advance(1000);
  });
  page.PageDown(true);
  // Removed before the closing paint, so that any source call from here on runs without
  // interference.
  source.SetHook(nullptr);
  // Guards against an empty pass: if the hook had never run, the comparisons below would prove
  // nothing.
  EXPECT_GT(pumped, 0);
  EXPECT_TRUE(expose.Ops().empty()) << "no half-built page is painted";
  // However many paints were refused during the move, they are made good by a single request once
  // it has ended.
  EXPECT_EQ(repaints, 1) << "the waiting paint is asked for at the end";
  Paint();
  EXPECT_EQ(RowPositions(), expected_rows);
  EXPECT_EQ(page.SelectedIndex(), expected_selected);
}

}  // namespace
}  // namespace velor::navi::testing
