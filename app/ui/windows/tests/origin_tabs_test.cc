// The origin tabs: switches, first show, Left/Right wrapping and a
// country's tabs.
#include "ui/windows/origin_tabs.h"

#include <gtest/gtest.h>

#include <string>

namespace velor::navi {
namespace {

// "1011000" -> the flags of tabs 0..6.
OriginTabs::Flags F(const char* bits) {
  // The text needs at least kCount characters, since the loop reads that many without looking for
  // the end of the string.
  OriginTabs::Flags f{};
  for (int i = 0; i < OriginTabs::kCount; ++i) f[i] = bits[i] == '1';
  return f;
}

// The reverse of F, so that a failed comparison prints the tabs as the same row of digits the
// tables use.
std::string Shown(const OriginTabs& tabs) {
  std::string out;
  for (int i = 0; i < OriginTabs::kCount; ++i) out += tabs.Visible(i) ? '1' : '0';
  return out;
}

TEST(OriginTabs, SwitchesAndFirstShow) {
  struct Case {
    const char* switches;
    const char* shown;
    int first_show;
    bool any_hidden;
  } cases[] = {
      {"0000000", "1111111", 4, false},  // none on: every tab
      {"1111111", "1111111", 4, false},
      {"0110100", "0110100", 4, true},   // TER shown: TER
      {"0110000", "0110000", 1, true},   // TER hidden: the first shown
      {"0000001", "0000001", 6, true},
  };
  for (const Case& c : cases) {
    OriginTabs tabs;
    tabs.Load(F(c.switches));
    EXPECT_EQ(Shown(tabs), c.shown) << c.switches;
    EXPECT_EQ(tabs.FirstShowPage(), c.first_show) << c.switches;
    EXPECT_EQ(tabs.AnyHidden(), c.any_hidden) << c.switches;
  }
}

TEST(OriginTabs, LeftAndRightWrapOverVisibleTabs) {
  struct Case {
    const char* shown;
    int current;
    int left, right;
  } cases[] = {
      {"1111111", 0, 6, 1},
      {"1111111", 6, 5, 0},
      {"0101010", 1, 5, 3},  // from the first visible, Left goes to the last
      {"0101010", 5, 3, 1},  // from the last, Right to the first
      {"0000100", 4, 4, 4},  // the only visible tab stays
  };
  for (const Case& c : cases) {
    OriginTabs tabs;
    tabs.Load(F(c.shown));
    // Select refuses a hidden tab, so the starting tab of each case must be one of the shown ones.
    ASSERT_TRUE(tabs.Select(c.current));
    // Step only answers and leaves the current tab alone, which the second call relies on: from
    // tab 0 of seven, Left gives 6 and Right must still give 1, not the 0 that follows 6.
    EXPECT_EQ(tabs.Step(-1), c.left) << c.shown << " from " << c.current;
    EXPECT_EQ(tabs.Step(+1), c.right) << c.shown << " from " << c.current;
  }
}

TEST(OriginTabs, SelectRefusesHiddenTabsAndVisibilityNeverMovesTheCurrentTab) {
  OriginTabs tabs;
  ASSERT_TRUE(tabs.Select(3));
  // Hiding the current tab leaves it current, yet it can't be selected again while hidden.
  tabs.SetVisible(3, false);
  EXPECT_EQ(tabs.Current(), 3);
  EXPECT_FALSE(tabs.Select(3));
  EXPECT_FALSE(tabs.Select(7));
  EXPECT_FALSE(tabs.Select(-1));
  EXPECT_EQ(tabs.Current(), 3);
}

TEST(OriginTabs, CountryGroupsShowExactlyTheCountrysTabs) {
  struct Case {
    const char* name;
    bool cee_visible;
    const char* groups;
    int current;
    const char* shown;
    // The current tab stays if it is still shown; otherwise the lowest shown tab takes over. With
    // "0010100" and tab 5 current that is tab 2, although FirstShowPage would prefer tab 4.
    int after;
  } cases[] = {
      {"TER country keeps TER", false, "0000100", 4, "0000100", 4},
      {"tab 0 follows the flag, not the groups", true, "0000100", 4, "1000100", 4},
      {"a group the country has is shown", false, "0010100", 5, "0010100", 2},
      {"a previous country's groups do not stay", false, "0000011", 1, "0000011", 5},
      {"no tab left: all", false, "0000000", 2, "1111111", 2},
      {"member state with the flag", true, "1000000", 4, "1000000", 0},
  };
  for (const Case& c : cases) {
    OriginTabs tabs;
    ASSERT_TRUE(tabs.Select(c.current));
    // A country with every group comes first, so that the second call must hide tabs as well as
    // show them.
    tabs.ShowCountryGroups(true, F("1111111"));
    tabs.ShowCountryGroups(c.cee_visible, F(c.groups));
    EXPECT_EQ(Shown(tabs), c.shown) << c.name;
    EXPECT_EQ(tabs.Current(), c.after) << c.name;
  }
}

}  // namespace
}  // namespace velor::navi
