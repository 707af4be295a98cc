/*
 * Checks where a window of a given size goes when it is centred over its owner and kept inside a
 * screen area, along with the two ways of halving an odd difference.
 */
#include "ui/placement.h"

#include <gtest/gtest.h>

namespace velor::updater::gui {
namespace {

using velor::ui::Halving;
using velor::ui::Point;
using velor::ui::Rect;

// Centring adds half the difference in size to the owner's left: 300 + (400 - 200) / 2 = 400. The
// result is then pushed inside the screen: an owner from 1700 to 1800 gives 1650, but a width of
// 200 must end at 1800, hence 1600.
TEST(PlacementTest, CentredOverTheOwnerInsideItsScreen) {
  const std::vector<Rect> screens = {{0, 0, 1000, 700}, {1000, 0, 1800, 600}};
  struct Case {
    const char* shows;
    Rect owner;
    velor::ui::Size size;
    Point at;
  } cases[] = {
      {"in the middle", {300, 200, 700, 500}, {200, 100}, {400, 300}},
      {"odd difference floors", {300, 200, 701, 501}, {200, 100}, {400, 300}},
      {"at the left edge", {-100, 200, 100, 500}, {300, 100}, {0, 300}},
      {"at the right edge", {900, 200, 1000, 500}, {300, 100}, {700, 300}},
      {"at the top", {300, -50, 700, 50}, {200, 200}, {400, 0}},
      {"at the bottom", {300, 650, 700, 700}, {200, 200}, {400, 500}},
      {"top-left corner", {-20, -20, 20, 20}, {100, 100}, {0, 0}},
      {"bottom-right corner", {980, 680, 1000, 700}, {100, 100}, {900, 600}},
      {"larger than the area: the left and top edges win", {0, 0, 1000, 700}, {1200, 900}, {0, 0}},
      {"on the second screen", {1200, 100, 1600, 400}, {200, 100}, {1300, 200}},
      {"the second screen's right edge", {1700, 100, 1800, 400}, {200, 100}, {1600, 200}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.at, XPlaceOwned(c.size, c.owner, screens)) << c.shows;
}

TEST(PlacementTest, BothHalvings) {
  // Far larger than the cases, so that clamping does not hide the halving. Half of -3 is -1 or -2,
  // which takes 10 to 9 or 8.
  const Rect area{-1000, -1000, 1000, 1000};
  struct Case {
    Rect over;
    velor::ui::Size size;
    Point toward_zero, floor;
  } cases[] = {
      {{0, 0, 101, 101}, {100, 100}, {0, 0}, {0, 0}},    // +1: halves to 0 both ways
      {{0, 0, 99, 99}, {100, 100}, {0, 0}, {-1, -1}},    // -1: 0 toward zero, -1 floor
      {{10, 10, 13, 13}, {6, 6}, {9, 9}, {8, 8}},        // -3
      {{-7, -7, -2, -2}, {2, 2}, {-6, -6}, {-6, -6}},    // +3 at negative places
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.toward_zero, velor::ui::CentredInside(c.size, c.over, area));
    EXPECT_EQ(c.floor, velor::ui::CentredInside(c.size, c.over, area, Halving::Floor));
  }
}

}  // namespace
}  // namespace velor::updater::gui
