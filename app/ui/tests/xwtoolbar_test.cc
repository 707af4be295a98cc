// The button-bar layout: the area left by aligned children, gaps, hidden
// controls, bevel separators and vertical centring.
#include "ui/xwtoolbar.h"

#include <gtest/gtest.h>

#include <vector>

namespace velor::navi {
namespace {

using Kind = ToolBarEntry::Kind;
using ui::Rect;

TEST(ToolBar, LaysControlsOutFromTheLeftOfTheFreeArea) {
  const AlignedChild aligned[] = {
      {TAlign::alTop, {0, 4}},    {TAlign::alLeft, {30, 0}},    {TAlign::alBottom, {0, 6}},
      {TAlign::alRight, {50, 0}}, {TAlign::alClient, {99, 99}}, {TAlign::alNone, {99, 99}},
  };
  // Client 0..400 x 0..40: the free area is 30..350 x 4..34 (30 high).
  std::vector<ToolBarEntry> entries = {
      {Kind::Control, true, {0, 0, 23, 22}},   // at 34, top 4 + (30 - 22) / 2
      {Kind::Control, false, {7, 7, 30, 29}},  // hidden: not moved, no room
      {Kind::Gap, true, {}},                   // 14 of room
      {Kind::Separator, true, {1, 5, 9, 33}},  // at x + 4, 2 wide, own top and height
      {Kind::Control, true, {0, 0, 75, 21}},   // odd room: halves truncated
      {Kind::Gap, false, {}},                  // a gap counts even if marked hidden
      {Kind::Control, true, {0, 0, 10, 40}},   // taller than the area: above its top
  };
  ArrangeToolBar({0, 0, 400, 40}, aligned, entries);
  EXPECT_EQ(entries[0].bounds, (Rect{34, 8, 57, 30}));
  EXPECT_EQ(entries[1].bounds, (Rect{7, 7, 30, 29}));
  EXPECT_EQ(entries[3].bounds, (Rect{61 + 14 + 4, 5, 61 + 14 + 6, 33}));
  EXPECT_EQ(entries[4].bounds, (Rect{89, 8, 164, 29}));
  EXPECT_EQ(entries[6].bounds, (Rect{168 + 14, -1, 192, 39}));
}

}  // namespace
}  // namespace velor::navi
