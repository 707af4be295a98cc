// The picture button: what each event asks its host to draw for every
// DisplayBorder / AsButton combination, the drop-down menu, the picture's
// rectangle, its palette, and the borders and faces it paints.
#include "ui/controls/trans_image.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

using ui::headless::Answer;
using P = TImagePaint;

// A border alone asks for border strokes, AsButton asks for repaints, and with the border off no
// event asks for anything, though the click still comes. In button mode the release asks for
// kRepaintNow before OnClick runs, so a host that paints at once shows the face up again first.
TEST(TransImage, EventsPerBorderAndButtonMode) {
  ui::headless::Headless ui;
  struct Case {
    bool display_border, as_button, enabled;
    std::vector<P> enter, down, up, leave;
    int clicks;
  } cases[] = {
      {true, false, true, {P::kRaised}, {P::kSunken}, {P::kRaised}, {P::kErase}, 1},
      {true, true, true, {P::kRepaint}, {P::kRepaint}, {P::kRepaintNow}, {P::kRepaint}, 1},
      {false, false, true, {}, {}, {}, {}, 1},
      {false, true, true, {}, {}, {}, {}, 1},
      {true, false, false, {}, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "border " << c.display_border << " button " << c.as_button
                                    << " enabled " << c.enabled);
    TTransImage image;
    image.SetDisplayBorder(c.display_border);
    image.SetAsButton(c.as_button);
    image.SetEnabled(c.enabled);
    std::vector<P> asked;
    int clicks = 0;
    // Hooked up after the setters, which ask for a repaint themselves when they change a value.
    image.OnPaint = [&](P p) { asked.push_back(p); };
    image.OnClick = [&] { ++clicks; };
    image.MouseEnter();
    EXPECT_EQ(asked, c.enter);
    EXPECT_EQ(image.Hovering(), c.enabled);
    asked.clear();
    image.MouseDown(true);
    EXPECT_EQ(asked, c.down);
    asked.clear();
    image.MouseUp(true);
    EXPECT_EQ(asked, c.up);
    asked.clear();
    image.MouseUp(true);
    EXPECT_TRUE(asked.empty()) << "a release without a press does nothing";
    image.MouseLeave();
    EXPECT_EQ(asked, c.leave);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(image.Hovering());
    EXPECT_FALSE(image.Down());
  }
}

// The menu runs inside MouseDown, so its answer must be queued before the press. Bounds of 32 x 24
// put the corner at client (0, 24), which the mapping below turns into (300, 224); the origin at
// 10, 10 plays no part. By the time MouseUp comes, down_ is already false, so it does nothing.
TEST(TransImage, DropDownMenuInsteadOfClick) {
  ui::headless::Headless ui;
  TTransImage image;
  image.SetBounds({10, 10, 42, 34});
  TPopupMenu menu{{"&Imprimir", "&Copiar"}, nullptr};
  std::vector<int> chosen;
  menu.OnClick = [&](int i) { chosen.push_back(i); };
  image.SetDropDownMenu(&menu);
  image.ClientToScreen = [](ui::Point p) { return ui::Point{p.x + 300, p.y + 200}; };
  int clicks = 0;
  image.OnClick = [&] { ++clicks; };
  std::vector<P> asked;
  image.OnPaint = [&](P p) {
    asked.push_back(p);
    // True only during the first repaint, the one before the menu opens; the second comes after
    // both flags are cleared, so the checks must not run there.
    if (ui.Dialogs().empty()) {
      EXPECT_TRUE(image.Down());
      EXPECT_TRUE(image.Hovering()) << "drawn pressed while the menu is up";
    }
  };

  ui.Queue(Answer::Menu(1));
  image.MouseDown(true);
  image.MouseUp(true);
  ASSERT_EQ(ui.Dialogs().size(), 1u);
  EXPECT_EQ(ui.Dialogs()[0].kind, ui::headless::DialogKind::Menu);
  EXPECT_EQ(ui.Dialogs()[0].at, (ui::Point{300, 224})) << "under the bottom-left corner";
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_EQ(asked, (std::vector<P>{P::kRepaintNow, P::kRepaintNow}));
  EXPECT_FALSE(image.Down());
  EXPECT_FALSE(image.Hovering());

  ui.Queue(Answer::Press(ui::headless::Key::Escape));
  image.MouseDown(true);
  // Result -1 fails the chosen >= 0 check in MouseDown, so the menu's OnClick is not called.
  EXPECT_EQ(ui.Dialogs().back().result, -1);
  EXPECT_EQ(chosen, (std::vector<int>{1})) << "a dismissed menu chooses nothing";
  EXPECT_EQ(clicks, 0) << "with a menu there is no click";
}

// Centring 32 x 24 in 105 x 105 gives (105 - 32) / 2 = 36 and (105 - 24) / 2 = 40, fractions
// dropped, with the far corner at (68, 64). Stretch wins over Center. AutoSize changes the bounds
// themselves, which is why that case alone is opaque.
TEST(TransImage, PictureRectangles) {
  ui::headless::Headless ui;
  const ui::Bitmap picture(32, 24, ui::clRed);
  struct Case {
    bool auto_size, center, stretch;
    ui::Rect bounds, target;
  } cases[] = {
      {false, false, false, {0, 0, 105, 105}, {0, 0, 32, 24}},
      {false, true, false, {0, 0, 105, 105}, {36, 40, 68, 64}},
      {false, false, true, {0, 0, 105, 105}, {0, 0, 105, 105}},
      {false, true, true, {0, 0, 105, 105}, {0, 0, 105, 105}},
      {true, false, false, {0, 0, 32, 24}, {0, 0, 32, 24}},
  };
  for (const Case& c : cases) {
    TTransImage image;
    // With no picture yet this leaves the bounds alone; the SetPicture call below does the sizing.
    image.SetAutoSize(c.auto_size);
    image.SetCenter(c.center);
    image.SetStretch(c.stretch);
    image.SetPicture(picture);
    EXPECT_EQ(image.BoundsRect(), c.bounds);
    EXPECT_EQ(image.TargetRect(), c.target);
    EXPECT_EQ(image.Opaque(), c.auto_size) << "opaque only when the picture covers it";
  }
}

TEST(TransImage, PaletteIsTheBitmapsColourTable) {
  ui::headless::Headless ui;
  using Table = std::vector<ui::Color>;
  ui::Bitmap indexed(4, 4, ui::clRed);
  const Table table{ui::clRed, ui::Rgb(0, 128, 0), ui::clYellow};
  indexed.SetColorTable(table);
  struct Case {
    const char* name;
    std::optional<ui::Bitmap> picture;
    Table palette;
  } cases[] = {
      {"no picture", std::nullopt, {}},
      {"a direct-colour bitmap", ui::Bitmap(4, 4, ui::clRed), {}},
      {"an indexed bitmap", indexed, table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTransImage image;
    image.SetPicture(c.picture);
    // The span owns nothing, so it is copied into a Table while image still holds the picture; a
    // Table also compares by value, which a span does not.
    const std::span<const ui::Color> palette = image.GetPalette();
    EXPECT_EQ(Table(palette.begin(), palette.end()), c.palette);
  }
  TTransImage image;
  image.SetPicture(indexed);
  image.SetPicture(std::nullopt);
  EXPECT_TRUE(image.GetPalette().empty()) << "the palette goes with the picture";
}

// Raised and sunken swap the two colours, and erasing draws all four sides in one: the parent's
// clInfoBk (80000018), or the default transparent colour clBtnFace (8000000F) when the parent's is
// not used. The left stroke starts at y = 10, one below the last row, because DrawBorder begins at
// the full height.
TEST(TransImage, GoldenBordersAndFace) {
  ui::headless::Headless ui;
  TTransImage image;
  image.SetBounds({0, 0, 20, 10});
  image.SetParentColor(ui::clInfoBk);
  struct Case {
    TImageBorder border;
    bool use_parent;
    std::vector<std::string> lines;
  } cases[] = {
      {TImageBorder::kRaised, true,
       {"L 0,10-0,0 80000014", "L 0,0-19,0 80000014", "L 19,0-19,9 80000010",
        "L 19,9-0,9 80000010"}},
      {TImageBorder::kSunken, true,
       {"L 0,10-0,0 80000010", "L 0,0-19,0 80000010", "L 19,0-19,9 80000014",
        "L 19,9-0,9 80000014"}},
      {TImageBorder::kErase, true,
       {"L 0,10-0,0 80000018", "L 0,0-19,0 80000018", "L 19,0-19,9 80000018",
        "L 19,9-0,9 80000018"}},
      {TImageBorder::kErase, false,
       {"L 0,10-0,0 8000000F", "L 0,0-19,0 8000000F", "L 19,0-19,9 8000000F",
        "L 19,9-0,9 8000000F"}},
  };
  for (const Case& c : cases) {
    image.SetUseParentColor(c.use_parent);
    ui::headless::RecordingCanvas canvas;
    image.DrawBorder(canvas, c.border);
    EXPECT_EQ(test::Shapes(canvas), c.lines) << int(c.border) << " parent " << c.use_parent;
  }

  // As a button, hovered and pressed: the newer face with its focus frame,
  // the bevel down, the picture stretched inside, transparent on its
  // bottom-left pixel.
  ui::Bitmap picture(4, 4, ui::clRed);
  // The one pixel that differs from the red fill, so finding lime as the transparent colour shows
  // which pixel was sampled.
  picture.SetPixel(0, 3, ui::clLime);
  image.SetPicture(picture);
  image.SetAsButton(true);
  image.MouseEnter();
  image.MouseDown(true);
  ui::headless::RecordingCanvas canvas;
  image.Paint(canvas);
  EXPECT_EQ(test::Shapes(canvas),
            (std::vector<std::string>{"F 0,0,20,10 8000000F", "L 0,0-19,0 80000006",
                                      "L 19,0-19,9 80000006", "L 19,9-0,9 80000006",
                                      "L 0,9-0,0 80000006", "L 1,8-1,1 80000010",
                                      "L 1,1-19,1 80000010", "L 18,2-18,8 80000014",
                                      "L 18,8-1,8 80000014"}));
  const auto& bitmap = canvas.Ops().back();
  ASSERT_EQ(bitmap.kind, ui::headless::DrawOp::Kind::Bitmap);
  // The face returns (2, 2, 18, 8) and Paint takes 1 more off each side, so the 4 x 4 picture is
  // stretched to 14 x 4.
  EXPECT_EQ(bitmap.box, (ui::Rect{3, 3, 17, 7}));
  EXPECT_EQ(bitmap.transparent_color, ui::clLime);

  // Not a button, hovered: the picture at its size, then the raised border.
  image.SetAsButton(false);
  // Clears down_ but leaves hovering_ on, so the paint below adds the raised border; still
  // pressed, its strokes would start in the shadow colour.
  image.MouseUp(true);
  image.SetTransparent(false);
  ui::headless::RecordingCanvas flat;
  image.Paint(flat);
  ASSERT_EQ(flat.Ops().front().kind, ui::headless::DrawOp::Kind::Bitmap);
  EXPECT_EQ(flat.Ops().front().box, (ui::Rect{0, 0, 4, 4}));
  EXPECT_EQ(flat.Ops().front().transparent_color, std::nullopt);
  EXPECT_EQ(test::Shapes(flat).front(), "L 0,10-0,0 80000014");
}

}  // namespace
}  // namespace velor::navi
