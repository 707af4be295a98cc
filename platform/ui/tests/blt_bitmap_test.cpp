/*
 * Checks that MakeLike gives a sheet the other bitmap's size and repaints it wholly in the window
 * frame colour, whatever it held before. Sizes and pixels are checked apart, as the colour check
 * also passes on a bitmap without pixels.
 */
#include "ui/blt_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velor::ui {
namespace {

// Every pixel painted with the window frame's RGB value, never the
// system-colour marker itself.
bool AllWindowFrame(const Bitmap& b) {
  const Color frame = SystemPaletteColor(6);
  return std::all_of(b.Pixels().begin(), b.Pixels().end(), [frame](Color c) { return c == frame; });
}

TEST(BltBitmap, MakeLikeTakesTheSizeAndFillsWithTheWindowFrame) {
  ASSERT_NE(SystemPaletteColor(6), clBlack) << "the fill must differ from a new bitmap's";
  struct Case {
    const char* shows;
    TBltBitmap start;
    Bitmap other;
  } cases[] = {
      {"an empty sheet grows to the other's size", {}, {7, 3, clWhite}},
      {"a larger sheet shrinks, its old pixels gone", {40, 30, clRed}, {2, 5, clLime}},
      {"a sheet of the same size is repainted", {4, 4, clYellow}, {4, 4, clBlue}},
      {"one pixel", {3, 3, clWhite}, {1, 1, clWhite}},
  };
  for (Case& c : cases) {
    TBltBitmap b = c.start;
    b.MakeLike(c.other);
    EXPECT_EQ(b.GetSize(), c.other.GetSize()) << c.shows;
    // The cast widens the product before multiplying; a 7 x 3 bitmap must hold 21 pixels.
    EXPECT_EQ(b.Pixels().size(), static_cast<std::size_t>(c.other.Width()) * c.other.Height())
        << c.shows;
    EXPECT_TRUE(AllWindowFrame(b)) << c.shows;
  }
}

TEST(BltBitmap, MakeLikeOfAnEmptyOrItselfKeepsThatSize) {
  TBltBitmap b(6, 2, clWhite);
  // Source and target are one object here, so its 6 x 2 size must survive the repaint.
  b.MakeLike(b);
  EXPECT_EQ(b.GetSize(), (Size{6, 2}));
  EXPECT_TRUE(AllWindowFrame(b));

  b.MakeLike(Bitmap());
  EXPECT_TRUE(b.Empty());
  EXPECT_TRUE(b.Pixels().empty());
  // A negative width must also leave the sheet empty.
  b.MakeLike(Bitmap(-3, 4));
  EXPECT_TRUE(b.Empty());
}

}  // namespace
}  // namespace velor::ui
