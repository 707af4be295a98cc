// The owner-drawn list box and TListBoxEx: the horizontal extent kept from
// the widest item and when it is measured again, the measuring sources, the
// item colours with and without the focus, the caption label, the item
// height from the font, and the base list's keys, clicks and scrolling.
#include "ui/controls/list_box_ex.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/controls/tests/label_store.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

// A list drawn by its owner whose items are their own widths, counting
// every measure.
struct MeasuredList {
  // The handler below captures this, so the struct must stay where it was built; a copied or moved
  // one would count into the old object.
  TListBoxEx list;
  int measures = 0;
  explicit MeasuredList(int client_width) {
    list.SetClientSize({client_width, 60});
    list.OnGetItemWidth = [this](int i) {
      ++measures;
      // The width is read from the item's text and not from its index, so it stays right when a
      // deletion shifts the items.
      return std::stoi(list.Item(i));
    };
  }
  void Add(int width) { list.Add(std::to_string(width)); }
  void Delete(int index) { list.Delete(index); }
  // Paints before reading, as the list brings its extent up to date only while painting.
  int Extent() {
    ui::headless::RecordingCanvas canvas;
    list.Paint(canvas);
    return list.HorizontalExtent();
  }
};

// Below the client width of 100 there is no extent; from 100 on it is the widest item plus 4. So
// 99 gives 0, 100 gives 104 and 150 gives 154.
TEST(ListBoxEx, ExtentFromTheWidestItem) {
  ui::headless::Headless ui;
  struct Case {
    std::vector<int> widths;
    int extent;
  } cases[] = {
      {{}, 0},           {{18}, 0},
      {{18, 99}, 0},     {{18, 100}, 104},  // exactly as wide as the client counts as wider
      {{150, 30}, 154},
  };
  for (const Case& c : cases) {
    MeasuredList m(100);
    for (int w : c.widths) m.Add(w);
    EXPECT_EQ(m.list.HorizontalExtent(), 0) << "set only after a paint";
    EXPECT_EQ(m.Extent(), c.extent) << testing::PrintToString(c.widths);
    EXPECT_EQ(m.list.HorizontalScrollBar(), c.extent > 0);
    // Checked after the paint, so it also shows that painting measures nothing again.
    EXPECT_EQ(m.measures, static_cast<int>(c.widths.size())) << "one measure per added item";
  }
}

// The list keeps the width of its widest item and not one for each item. A deletion therefore
// measures the item that goes, and goes through the rest only when that one may have been the
// widest.
TEST(ListBoxEx, MeasuredAgainOnlyWhenTheWidestMayHaveGone) {
  ui::headless::Headless ui;
  MeasuredList m(100);
  for (int w : {50, 150, 80, 120}) m.Add(w);
  EXPECT_EQ(m.Extent(), 154);
  m.measures = 0;
  m.Delete(0);  // not the widest: only the deleted item is measured
  EXPECT_EQ(m.measures, 1);
  EXPECT_EQ(m.Extent(), 154);
  m.measures = 0;
  m.Delete(0);  // the widest (150): the three left are measured again
  // One for the deleted 150 and one each for the 80 and 120 that remain, which makes 120 the
  // widest and the extent 124.
  EXPECT_EQ(m.measures, 1 + 2);
  EXPECT_EQ(m.list.Widest(), 120);
  EXPECT_EQ(m.Extent(), 124);
  m.measures = 0;
  m.list.SetFont(ui::Font{"Arial", 10});
  // The widths from this handler do not depend on the font, but the list cannot know that and asks
  // again for both items.
  EXPECT_EQ(m.measures, 2) << "a new font measures all";
  EXPECT_EQ(m.list.ItemHeight(), 16 + 2) << "tmHeight + tmExternalLeading";
  m.list.Clear();
  // An empty list has no widest item, which -1 tells apart from an item 0 pixels wide.
  EXPECT_EQ(m.list.Widest(), -1);
  EXPECT_EQ(m.Extent(), 0);
}

TEST(ListBoxEx, MeasuringSources) {
  ui::headless::Headless ui;
  TListBoxEx list;
  list.SetFont(ui::Font{"MS Sans Serif", 8});
  EXPECT_EQ(list.ItemHeight(), 14 + 1);
  list.Add("abc");  // 18 pixels
  EXPECT_EQ(list.Widest(), 18);
  // The handler's text is measured in place of the stored "a": three wide letters of 8 make 24,
  // more than the 18 of "abc".
  list.OnGetText = [](int) { return std::string("WWW"); };
  list.Add("a");
  EXPECT_EQ(list.Widest(), 24) << "OnGetText gives the text measured";
  list.OnGetItemWidth = [](int) { return 7; };
  EXPECT_EQ(list.ItemWidth(0), 7) << "OnGetItemWidth comes before any text";
  list.SetUseHScroll(false);
  // A measure would throw out of Add and fail the test, so reaching the next check is the proof.
  list.OnGetItemWidth = [](int) -> int { throw std::logic_error("measured"); };
  list.Add("b");
  EXPECT_EQ(list.Count(), 3) << "without UseHScroll nothing is measured";
}

// The focus changes only the selected row's background: clHighlight with it, the unselect colour
// without. Its text is clHighlightText in both states.
TEST(ListBoxEx, GoldenRowsWithAndWithoutFocus) {
  ui::headless::Headless ui;
  TListBoxEx list;
  list.SetFont(ui::Font{"MS Sans Serif", 8, 0, ui::clNavy});  // rows 15 high
  list.SetClientSize({80, 40});
  // The literal is split because a is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  list.Add("Espa\xF1" "a");
  list.Add("Francia");
  list.SetItemIndex(1);
  struct Case {
    bool focused;
    ui::Color unselect;
    ui::Color selected_brush;
  } cases[] = {{false, ui::clBtnShadow, ui::clBtnShadow},
               {true, ui::clBtnShadow, ui::clHighlight},
               {false, ui::clYellow, ui::clYellow},
               {true, ui::clYellow, ui::clHighlight}};
  for (const Case& c : cases) {
    list.SetUnselectColor(c.unselect);
    list.SetFocused(c.focused);
    ui::headless::RecordingCanvas canvas;
    list.Paint(canvas);
    char selected[40];
    std::snprintf(selected, sizeof selected, "F 0,15,80,30 %X", static_cast<unsigned>(c.selected_brush));
    // Two rows of 15 end at 30; the third fill clears the strip down to the client's bottom at 40.
    EXPECT_EQ(test::Shapes(canvas),
              (std::vector<std::string>{"F 0,0,80,15 80000005", selected, "F 0,30,80,40 80000005"}))
        << "focused " << c.focused << " unselect " << c.unselect;
    EXPECT_EQ(test::Runs(canvas),
              (std::vector<test::Run>{{"Espa\xF1" "a", 2, 0, 0, ui::clNavy},
                                      {"Francia", 2, 15, 0, ui::clHighlightText}}));
  }
}

TEST(ListBoxEx, LabelFollowsPositionSpacingAndName) {
  ui::headless::Headless ui;
  test::TLabelStore form;
  TListBoxEx list(&form);
  list.SetName("lbPaises");
  list.SetBounds({100, 50, 200, 110});
  list.SetLabelCaption("&Pa\xEDs:");  // 27 x 14
  ASSERT_NE(list.Label(), nullptr);
  EXPECT_EQ(list.Label()->Name(), "LabellbPaises");
  EXPECT_EQ(list.Label()->FocusControl(), &list);
  // Neither position nor spacing was set: a list's label stands above it by default, its bottom at
  // 50 - 4 = 46.
  EXPECT_EQ(list.Label()->BoundsRect(), (ui::Rect{100, 32, 127, 46})) << "above, 4 away";
  list.SetLabelSpacing(2);
  EXPECT_EQ(list.Label()->BoundsRect(), (ui::Rect{100, 34, 127, 48}));
  list.SetLabelPos(TLinkLabelPos::lpLeft);
  // Ends at 100 - 2 = 98 and is centred on the list's height: (50 + 110 - 14) / 2 = 73.
  EXPECT_EQ(list.Label()->BoundsRect(), (ui::Rect{71, 73, 98, 87}));
  list.SetLabelPos(TLinkLabelPos::lpRight);
  EXPECT_EQ(list.Label()->BoundsRect(), (ui::Rect{202, 73, 229, 87}));
  list.SetName("lbOrigenes");
  EXPECT_EQ(list.Label()->Name(), "LabellbOrigenes");
  // Empty frees the label; a label the form already holds under the name
  // is adopted, not made again.
  list.SetLabelCaption("");
  EXPECT_EQ(list.Label(), nullptr);
  EXPECT_TRUE(form.Labels().empty());
  // The name is the one the link will look for, "Label" and the list's current name, so the next
  // caption finds this object.
  auto held = std::make_shared<TLinkLabel>();
  held->SetName("LabellbOrigenes");
  form.Add(held);
  list.SetLabelCaption("Origen:");
  EXPECT_EQ(list.Label(), held.get());
  EXPECT_EQ(form.Labels().size(), 1u);
  EXPECT_EQ(held->Caption(), "Origen:");
}

TEST(OwnerDrawListBox, KeysClicksAndScrolling) {
  TOwnerDrawListBox list;
  for (int i = 0; i < 20; ++i) list.Add("item " + std::to_string(i));
  list.SetItemHeight(15);
  list.SetClientSize({100, 60});  // 4 whole rows
  int clicks = 0, doubles = 0;
  list.OnClick = [&] { ++clicks; };
  list.OnDblClick = [&] { ++doubles; };
  EXPECT_TRUE(list.VerticalScrollBar());
  struct Step {
    TListKey key;
    // With nothing selected the first Down goes to item 0. A page moves by 3, one less than the 4
    // visible rows, so one row stays in sight: from 1 to 4 and from 19 to 16. The top moves only
    // as far as the selected item needs to be seen, as in 4 at the foot of a page that starts at
    // 1.
    int index, top;
  } steps[] = {
      {TListKey::Down, 0, 0},     {TListKey::Down, 1, 0},     {TListKey::PageDown, 4, 1},
      {TListKey::End, 19, 16},    {TListKey::Down, 19, 16},   {TListKey::PageUp, 16, 16},
      {TListKey::Up, 15, 15},     {TListKey::Home, 0, 0},     {TListKey::Up, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(list.KeyDown(s.key));
    EXPECT_EQ(list.ItemIndex(), s.index) << int(s.key);
    EXPECT_EQ(list.TopIndex(), s.top) << int(s.key);
  }
  list.SetTopIndex(10);
  // 31 / 15 = 2 rows below the top one, so item 10 + 2 = 12.
  list.Click(5, 31);  // third visible row
  EXPECT_EQ(list.ItemIndex(), 12);
  list.Click(5, 200);  // below the last item
  EXPECT_EQ(list.ItemIndex(), 12);
  list.DoubleClick(5, 2);
  EXPECT_EQ(doubles, 1);
  // Seven of the nine keys moved the selection and the first mouse click is the eighth. The click
  // below the items and the double click add none.
  EXPECT_EQ(clicks, 8) << "moves that change nothing raise no click";
  list.SetTopIndex(99);
  EXPECT_EQ(list.TopIndex(), 16) << "clamped to the last whole page";

  list.SetHorizontalExtent(160);
  EXPECT_TRUE(list.HorizontalScrollBar());
  list.SetScrollX(500);
  // Held to the extent less the client width, 160 - 100.
  EXPECT_EQ(list.ScrollX(), 60);
  // Item 16 is the top row, so it starts at y 0. Scrolling moves its left edge to -60, while the
  // right edge stays at the client's.
  EXPECT_EQ(list.ItemRect(16), (ui::Rect{-60, 0, 100, 15}));
  // An extent equal to the client width needs no bar, and the old offset has to go back to 0 or
  // the items would stay shifted with no bar to bring them back.
  list.SetHorizontalExtent(100);
  EXPECT_FALSE(list.HorizontalScrollBar());
  EXPECT_EQ(list.ScrollX(), 0);
}

}  // namespace
}  // namespace velor::navi
