// The page's keys, mouse and auto-scroll on the headless platform, with the
// timer ticking only from the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/objpage/tests/page_fixture.h"

namespace velor::navi::testing {
namespace {

using Positions = std::vector<int>;

// A hundred items, of which the tests see five rows of 20 pixels at a time.
class PageInputTest : public PageTest {
 protected:
  PageInputTest() : PageTest(100) {}
  // `key` is a copy, since KeyDown takes it by reference and OnKeyDown may clear it. The paint
  // that follows brings the rows up to date before they are read.
  void Key(int key, TShiftState shift = 0) {
    page.KeyDown(key, shift);
    Paint();
  }
};

TEST_F(PageInputTest, KeyTable) {
  // Each case starts from rows 510 to 550 with row 2, position 530, selected. Page Down goes on to
  // 560, the item after the last row, and selects it at the top. Page Up keeps the old top row 510
  // as the new bottom row and selects it, so it brings only four new rows.
  struct Case {
    const char* shows;
    int key;
    TShiftState shift;
    bool fast;  // AllowFastFirst and AllowFastLast
    Positions rows;
    int selected;  // position
  } cases[] = {
      {"Page Down", VK_NEXT, 0, true, {560, 570, 580, 590, 600}, 560},
      {"Page Up", VK_PRIOR, 0, true, {470, 480, 490, 500, 510}, 510},
      {"End: the last row", VK_END, 0, true, {510, 520, 530, 540, 550}, 550},
      {"Home: the first row", VK_HOME, 0, true, {510, 520, 530, 540, 550}, 510},
      {"Ctrl+End: the source's last item", VK_END, ssCtrl, true, {960, 970, 980, 990, 1000}, 1000},
      {"Ctrl+Home: the source's first item", VK_HOME, ssCtrl, true, {10, 20, 30, 40, 50}, 10},
      {"Ctrl+End without AllowFastLast: the last row", VK_END, ssCtrl, false,
       {510, 520, 530, 540, 550}, 550},
      {"Ctrl+Home without AllowFastFirst: the first row", VK_HOME, ssCtrl, false,
       {510, 520, 530, 540, 550}, 510},
      {"Up", VK_UP, 0, true, {510, 520, 530, 540, 550}, 520},
      {"Down", VK_DOWN, 0, true, {510, 520, 530, 540, 550}, 540},
      {"another key does nothing", VK_LEFT, 0, true, {510, 520, 530, 540, 550}, 530},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    page.AllowFastFirst = c.fast;
    page.AllowFastLast = c.fast;
    Activate();
    ShowAt(510, 2);
    Key(c.key, c.shift);
    EXPECT_EQ(RowPositions(), c.rows);
    EXPECT_EQ(SelectedPosition(), c.selected);
    // Switched off so that the next case activates the page afresh with its own AllowFast
    // settings.
    page.SetActive(false);
  }
}

TEST_F(PageInputTest, AKeyClearedByOnKeyDownIsIgnored) {
  Activate();
  std::vector<int> seen;
  page.OnKeyDown = [&](TObjectPage&, int& key, TShiftState) {
    seen.push_back(key);
    // The key is noted before it is cleared, so both keys are seen though only Down acts.
    if (key == VK_NEXT) key = 0;
  };
  Key(VK_NEXT);
  EXPECT_EQ(RowPositions().front(), 10);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedPosition(), 20);
  EXPECT_EQ(seen, (std::vector<int>{VK_NEXT, VK_DOWN}));
}

TEST_F(PageInputTest, ClicksSelectAndCtrlClicksMark) {
  page.MultiSelect = true;
  std::vector<std::pair<int, bool>> marked;
  page.OnMarked = [&](TObjectPage&, const TObjectPageItem* item, bool on) {
    marked.push_back({item->Position(), on});
  };
  int downs = 0, ups = 0, double_clicks = 0;
  page.OnMouseDown = [&](TObjectPage&, TMouseButton, TShiftState, int, int) { ++downs; };
  page.OnMouseUp = [&](TObjectPage&, TMouseButton, TShiftState, int, int) { ++ups; };
  page.OnDblClick = [&](TObjectPage&) { ++double_clicks; };
  Activate();

  // Rows are 20 pixels high, so y 45 falls in row 2, position 30. In the same way 65 is position
  // 40, 5 is 10 and 85 is 50.
  page.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 45);
  page.MouseUp(TMouseButton::mbLeft, 0, 10, 45);
  EXPECT_EQ(SelectedPosition(), 30) << "a plain click selects the row under the mouse";

  page.MouseDown(TMouseButton::mbLeft, ssLeft | ssCtrl, 10, 65);
  page.MouseUp(TMouseButton::mbLeft, ssCtrl, 10, 65);
  EXPECT_EQ(SelectedPosition(), 40);
  EXPECT_TRUE(page.IsMarked(40));

  // The press carries ssDouble and lands on position 10, while 40 stays selected. DblClick is a
  // call of its own, made between the press and the release.
  page.MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 10, 5);
  page.DblClick();
  EXPECT_EQ(SelectedPosition(), 40) << "the second press of a double click selects nothing";
  EXPECT_EQ(double_clicks, 1);
  page.MouseUp(TMouseButton::mbLeft, 0, 10, 5);

  page.MultiSelect = false;
  page.MouseDown(TMouseButton::mbLeft, ssLeft | ssCtrl, 10, 85);
  page.MouseUp(TMouseButton::mbLeft, ssCtrl, 10, 85);
  EXPECT_FALSE(page.IsMarked(50)) << "no marks without MultiSelect";
  EXPECT_EQ(marked, (std::vector<std::pair<int, bool>>{{40, true}}));
  // The four presses are those at y 45, 65, 5 and 85. Of the four releases only the last comes
  // after MultiSelect is off.
  EXPECT_EQ(downs, 4) << "OnMouseDown follows every press";
  EXPECT_EQ(ups, 1) << "OnMouseUp only without MultiSelect";
}

TEST_F(PageInputTest, ShiftReleaseTogglesARangeInBothDirections) {
  page.MultiSelect = true;
  int ups = 0;
  page.OnMouseUp = [&](TObjectPage&, TMouseButton, TShiftState, int, int) { ++ups; };
  Activate();
  // The second case builds on the marks of the first. Rows 1 to 3 mark 20, 30 and 40; then rows 3
  // to 0 are toggled, which clears those three and marks 10.
  struct Case {
    const char* shows;
    int from_row, to_y;
    std::set<int> marks;
    int selected;
  } cases[] = {
      {"downwards", 1, 65, {20, 30, 40}, 40},
      {"upwards over the same rows unmarks them and marks the top", 3, 5, {10}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // The selected row is the fixed end of the range, and the row under the mouse is the other
    // end.
    page.SelectRow(c.from_row);
    page.MouseDown(TMouseButton::mbLeft, ssLeft | ssShift, 10, c.to_y);
    page.MouseUp(TMouseButton::mbLeft, ssShift, 10, c.to_y);
    Paint();
    EXPECT_EQ(page.Marks(), c.marks);
    EXPECT_EQ(SelectedPosition(), c.selected);
  }
  EXPECT_EQ(ups, 0);
}

TEST_F(PageInputTest, AutoScrollTicksOnTheVirtualClockUntilRelease) {
  page.SetTimerDelay(50);
  Activate();
  page.MouseMove(0, 10, 150);
  EXPECT_FALSE(page.AutoScrolling()) << "a move without a press does nothing";

  // y 90 is in the last row, position 50. y 150 is below the five rows, so the move starts the
  // timer but leaves the selection where it is.
  page.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 90);
  page.MouseMove(ssLeft, 10, 150);
  ASSERT_TRUE(page.AutoScrolling());
  EXPECT_EQ(page.AutoScrollDirection(), TObjectPage::TScrollDirection::Down);
  EXPECT_EQ(SelectedPosition(), 50);
  ui.Advance(49);
  Paint();
  EXPECT_EQ(RowPositions().front(), 10) << "no tick before the delay";
  ui.Advance(1);
  Paint();
  // The first tick selects 60 and scrolls so that 70 already shows below it.
  EXPECT_EQ(RowPositions(), (Positions{30, 40, 50, 60, 70}));
  EXPECT_EQ(SelectedPosition(), 60);
  // Two more delays of 50 give two ticks, from 60 to 70 to 80.
  ui.Advance(100);
  Paint();
  EXPECT_EQ(SelectedPosition(), 80);

  // The rows now begin at 50, so y 70, in row 3, is position 80 again.
  page.MouseMove(ssLeft, 10, 70);
  EXPECT_FALSE(page.AutoScrolling()) << "inside the page the timer stops";
  EXPECT_EQ(SelectedPosition(), 80) << "the row under the mouse";

  // One pixel above the top edge is enough to scroll upwards.
  page.MouseMove(ssLeft, 10, -1);
  EXPECT_EQ(page.AutoScrollDirection(), TObjectPage::TScrollDirection::Up);
  const int top = RowPositions().front();
  ui.Advance(50 * 5);
  Paint();
  EXPECT_LT(RowPositions().front(), top);

  page.MouseUp(TMouseButton::mbLeft, 0, 10, -1);
  EXPECT_FALSE(page.AutoScrolling());
  const Positions held = RowPositions();
  // Twenty delays pass after the release, and the rows must not move.
  ui.Advance(1000);
  Paint();
  EXPECT_EQ(RowPositions(), held);
}

TEST_F(PageInputTest, AClickTakesTheFocus) {
  int clicks = 0, focus = 0;
  page.OnClick = [&](TObjectPage&) { ++clicks; };
  page.OnTakeFocus = [&] { ++focus; };
  // One click runs the click handler and asks for the focus, once each.
  page.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(focus, 1);
}

}  // namespace
}  // namespace velor::navi::testing
