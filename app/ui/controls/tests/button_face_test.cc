// The button-face routine in both looks, up and down, as display lists
// (colours: 80000006 frame, 8000000F face, 80000014 highlight, 80000010
// shadow), with the rectangle it leaves inside; and the combo arrow.
#include "ui/controls/button_face.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"

namespace velor::navi {
namespace {

// In the expected lists "L" is a line from one point to another and "F" a filled rectangle, each
// with its colour. Pressing a button swaps highlight and shadow; in bsWin31 the pressed face also
// loses its two lines at the right and bottom.
TEST(ButtonFace, BothLooksUpAndDown) {
  const ui::Rect r{0, 0, 10, 8};
  struct Case {
    TButtonFaceStyle style;
    bool down, focused;
    std::vector<std::string> shapes;
    // What is left for a glyph: bsWin31 gives up two pixels on each side, frame and edge, so 10 x
    // 8 leaves 2,2 to 8,6. bsNew has no frame and gives up one.
    ui::Rect inner;
  } cases[] = {
      {TButtonFaceStyle::bsWin31, false, false,
       {"L 0,0-9,0 80000006", "L 9,0-9,7 80000006", "L 9,7-0,7 80000006", "L 0,7-0,0 80000006",
        "F 1,1,9,7 8000000F", "L 1,6-1,1 80000014", "L 1,1-9,1 80000014", "L 8,2-8,6 80000010",
        "L 8,6-1,6 80000010"},
       {2, 2, 8, 6}},
      {TButtonFaceStyle::bsWin31, true, false,
       {"L 0,0-9,0 80000006", "L 9,0-9,7 80000006", "L 9,7-0,7 80000006", "L 0,7-0,0 80000006",
        "F 1,1,9,7 8000000F", "L 1,6-1,1 80000010", "L 1,1-9,1 80000010"},
       {2, 2, 8, 6}},
      {TButtonFaceStyle::bsNew, false, false,
       {"F 0,0,10,8 8000000F", "L 0,7-0,0 80000014", "L 0,0-10,0 80000014", "L 9,1-9,7 80000010",
        "L 9,7-0,7 80000010"},
       {1, 1, 9, 7}},
      {TButtonFaceStyle::bsNew, true, false,
       {"F 0,0,10,8 8000000F", "L 0,7-0,0 80000010", "L 0,0-10,0 80000010", "L 9,1-9,7 80000014",
        "L 9,7-0,7 80000014"},
       {1, 1, 9, 7}},
  };
  for (const Case& c : cases) {
    ui::headless::RecordingCanvas canvas;
    const ui::Rect inner = DrawButtonFace(canvas, r, c.style, c.down, c.focused);
    EXPECT_EQ(test::Shapes(canvas), c.shapes) << int(c.style) << " down " << c.down;
    EXPECT_EQ(inner, c.inner) << int(c.style) << " down " << c.down;
    // The brush is left on the face colour, whatever the style and state.
    EXPECT_EQ(canvas.GetBrushColor(), ui::clBtnFace);
  }
}

TEST(ButtonFace, DownArrowCentred) {
  ui::headless::RecordingCanvas canvas;
  DrawDownArrow(canvas, {0, 0, 17, 17}, ui::clBtnText);
  // Four rows, 6 to 9, each one pixel shorter at both ends. As a line's end point is not drawn,
  // they are 7, 5, 3 and 1 pixels wide, centred on column 8 of 0 to 16.
  EXPECT_EQ(test::Shapes(canvas),
            (std::vector<std::string>{"L 5,6-12,6 80000012", "L 6,7-11,7 80000012",
                                      "L 7,8-10,8 80000012", "L 8,9-9,9 80000012"}));
}

}  // namespace
}  // namespace velor::navi
