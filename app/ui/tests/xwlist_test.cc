// List-box helpers on a list box that records what is done to it.
#include "ui/xwlist.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ui/headless/recording_canvas.h"

namespace velor::navi {
namespace {

// Checks the list-box helpers against a fake control whose answers are plain public fields. A test
// sets those fields, calls a helper, and then reads what the fake has gathered: the ranges
// selected or deselected, the number of focus attempts and the operations on its canvas. A fresh
// list is made for each colour or focus condition, so counts and recorded operations start from
// nothing.
struct Range {
  bool select;
  int first;
  int last;
  friend bool operator==(const Range&, const Range&) = default;
};

class FakeListBox : public TListBoxControl {
 public:
  int count = 3;
  ui::Color font_color = ui::clNavy;
  ui::Color color = ui::clInfoBk;
  // The defaults meet all the conditions for taking the focus, so a test can turn off one field
  // and know that it alone made the difference.
  bool enabled = true, focused = false, visible = true, showing = true, form_showing = true,
       can_focus = true, tab_stop = true, throws = false;
  std::vector<Range> ranges;
  int focus_calls = 0;
  ui::headless::RecordingCanvas canvas;

  int Count() const override { return count; }
  void SelectItemRange(bool select, int first, int last) override {
    ranges.push_back({select, first, last});
  }
  ui::Color FontColor() const override { return font_color; }
  ui::Color Color() const override { return color; }
  bool Enabled() const override { return enabled; }
  bool Focused() const override { return focused; }
  bool Visible() const override { return visible; }
  bool Showing() const override { return showing; }
  bool ParentFormShowing() const override { return form_showing; }
  bool CanFocus() const override { return can_focus; }
  bool TabStop() const override { return tab_stop; }
  void SetFocus() override {
    ++focus_calls;
    // The attempt is counted before the throw, so a caller that swallows the exception can still
    // be seen to have tried.
    if (throws) throw std::runtime_error("cannot focus a disabled or invisible window");
  }
  ui::Canvas& ItemCanvas() override { return canvas; }
};

TEST(ListBoxHelpers, ClearListSelectionDeselectsEveryItem) {
  ClearListSelection(nullptr);
  FakeListBox list;
  ClearListSelection(&list);
  // The range includes both ends: three items are deselected as 0 to 2. An empty list would give 0
  // to -1, so no call is expected for it.
  EXPECT_EQ(list.ranges, (std::vector<Range>{{false, 0, 2}}));
  list.count = 0;
  ClearListSelection(&list);
  EXPECT_EQ(list.ranges.size(), 1u) << "an empty list is left alone";
}

// Being disabled outranks being selected: the text is grey on the list's own colour either way. A
// selected item in an enabled list without the focus keeps the highlight text but gets the shadow
// colour behind it.
TEST(ListBoxHelpers, OwnerDrawColoursTable) {
  struct Case {
    bool selected, enabled, focused;
    ItemColors expected;
  } cases[] = {
      {false, true, true, {ui::clNavy, ui::clInfoBk}},
      {false, true, false, {ui::clNavy, ui::clInfoBk}},
      {true, true, true, {ui::clHighlightText, ui::clHighlight}},
      {true, true, false, {ui::clHighlightText, ui::clBtnShadow}},
      {false, false, true, {ui::clGrayText, ui::clInfoBk}},
      {true, false, true, {ui::clGrayText, ui::clInfoBk}},
      {true, false, false, {ui::clGrayText, ui::clInfoBk}},
  };
  for (const Case& c : cases) {
    FakeListBox list;
    list.enabled = c.enabled;
    list.focused = c.focused;
    EXPECT_EQ(OwnerDrawItemColors(list, c.selected), c.expected)
        << c.selected << c.enabled << c.focused;
    // The list set its own selection colours before the item is drawn, as
    // a list does: the text is drawn on the item's brush all the same.
    list.canvas.SetTextBackground(ui::clHighlight, true);
    // The unselected value still has another bit set, so testing the whole state for non-zero
    // would wrongly choose the selection colours.
    SetOwnerDrawColors(list, c.selected ? 0x11 : 0x10);  // only bit 0 means selected
    EXPECT_EQ(list.canvas.GetFont().color, c.expected.font);
    EXPECT_EQ(list.canvas.GetTextColor(), c.expected.font);
    EXPECT_EQ(list.canvas.GetBrushColor(), c.expected.brush);
    list.canvas.TextOut(0, 0, "Egipto");
    ASSERT_EQ(list.canvas.Ops().size(), 1u);
    EXPECT_EQ(list.canvas.Ops()[0].back_color, c.expected.brush);
    EXPECT_FALSE(list.canvas.Ops()[0].transparent);
  }
}

TEST(ListBoxHelpers, FocusIfPossibleNeedsEveryConditionAndSwallowsFailures) {
  FocusIfPossible(nullptr);
  // Pointers to members let one loop clear each condition in turn while the other five stay true,
  // which shows that each is enough to prevent the call.
  bool FakeListBox::*conditions[] = {&FakeListBox::form_showing, &FakeListBox::visible,
                                     &FakeListBox::enabled,      &FakeListBox::showing,
                                     &FakeListBox::can_focus,    &FakeListBox::tab_stop};
  for (bool FakeListBox::*condition : conditions) {
    FakeListBox list;
    list.*condition = false;
    FocusIfPossible(&list);
    EXPECT_EQ(list.focus_calls, 0);
  }
  FakeListBox list;
  FocusIfPossible(&list);
  EXPECT_EQ(list.focus_calls, 1);
  list.throws = true;
  EXPECT_NO_THROW(FocusIfPossible(&list));
  // The count going from 1 to 2 shows that the failing SetFocus was really called and its
  // exception caught, not that the call was skipped.
  EXPECT_EQ(list.focus_calls, 2);
}

}  // namespace
}  // namespace velor::navi
