// The labelled edit box: its height, the embedded button's width and place
// for each frame, the editing rectangle, the hit test over a disabled button, focus colours with the alignment
// swap, its own painting, the keys and the button's mouse handling. The
// headless platform's metrics: SM_CYBORDER 1, SM_CXHSCROLL 17.
#include "ui/controls/link_edit.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/controls/tests/label_store.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

// The height is four times the border metric, plus the edit font's height, plus a quarter of the
// smaller of the screen font's height (14) and the edit font's, rounded down. Arial 10 gives 4 +
// 16 + 3 = 23 and Arial 6 gives 4 + 10 + 2 = 16.
TEST(LinkEdit, PreferredHeight) {
  ui::headless::Headless ui;
  struct Case {
    ui::Font font;
    int border_metric;
    int height;
  } cases[] = {
      {ui::Font{"MS Sans Serif", 8}, 1, 4 + 14 + 14 / 4},
      {ui::Font{"Arial", 10}, 1, 4 + 16 + 14 / 4},  // min(H, S) takes the screen font
      {ui::Font{"Arial", 6}, 1, 4 + 10 + 10 / 4},   // ... or the smaller edit font
      {ui::Font{"MS Sans Serif", 8}, 2, 8 + 14 + 14 / 4},
  };
  for (const Case& c : cases) {
    // Set before the box is made and again for each row, as the metric belongs to the platform and
    // not to the box.
    ui.SetSystemMetric(ui::SM_CYBORDER, c.border_metric);
    TLinkEdit edit;
    edit.SetFont(c.font);
    EXPECT_EQ(edit.PreferredHeight(), c.height) << c.font.name << " " << c.font.size;
    // No bounds were given: setting the font alone has sized the box.
    EXPECT_EQ(edit.BoundsRect().Height(), c.height) << "sizing takes the preferred height";
  }
}

// Any 3-D look or border brings the height from 30 to the preferred 21; only the box with neither
// keeps its own. The button is as wide as the larger of the scroll metric and the 18 pixels its
// dots need: 18 against 17, but 20 once the metric is 20. An arrow needs no such room and takes
// the 17.
TEST(LinkEdit, FrameButtonPlaceAndHeightPerLook) {
  ui::headless::Headless ui;
  // Bounds 121 x 30; the preferred height is 21. " ..." in Arial bold 8 is
  // 4 x 4 = 16 pixels, + 2 = 18 > 17.
  struct Case {
    const char* name;
    TLinkGlyphType kind;
    bool ctl3d, border;
    int scroll_arrow;
    int frame, side, height;
    // Right and bottom are the box's size less Frame(): 121 - 4 = 117 and 21 - 4 = 17 in 3-D. The
    // box without any frame is the exception: its button ends at 120 and is one pixel narrower.
    ui::Rect button;
    // Here FrameSide() counts twice. The right edge is 121 - 2 x side - button width - 2 and the
    // bottom is height - 2 x side + 1. With a border only that is 121 - 2 - 18 - 2 = 99 and 21 - 2
    // + 1 = 20.
    ui::Rect edit_rect;
  } cases[] = {
      {"3-D, ellipsis", TLinkGlyphType::ltEllipsis, true, true, 17, 4, 2, 21, {99, 0, 117, 17},
       {0, 0, 97, 18}},
      {"3-D, arrow", TLinkGlyphType::ltDown, true, true, 17, 4, 2, 21, {100, 0, 117, 17},
       {0, 0, 98, 18}},
      {"wider arrow metric", TLinkGlyphType::ltEllipsis, true, true, 20, 4, 2, 21,
       {97, 0, 117, 17}, {0, 0, 95, 18}},
      {"border only", TLinkGlyphType::ltEllipsis, false, true, 17, 1, 1, 21, {102, 0, 120, 20},
       {0, 0, 99, 20}},
      {"3-D look, no border", TLinkGlyphType::ltEllipsis, true, false, 17, 0, 0, 21,
       {103, 0, 121, 21}, {0, 0, 101, 22}},
      {"no frame: own height, button 1 narrower", TLinkGlyphType::ltEllipsis, false, false, 17,
       0, 0, 30, {103, 0, 120, 30}, {0, 0, 102, 31}},
      {"no frame, arrow", TLinkGlyphType::ltDown, false, false, 17, 0, 0, 30, {104, 0, 120, 30},
       {0, 0, 103, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.SetSystemMetric(ui::SM_CXHSCROLL, c.scroll_arrow);
    TLinkEdit edit;
    edit.SetGlyphType(c.kind);
    edit.SetCtl3D(c.ctl3d);
    edit.SetBorder(c.border);
    // The look has to be set before the bounds. A box in its default look would cut the height to
    // 21 at once, and the frameless rows could not show that they keep 30.
    edit.SetBounds({10, 10, 131, 40});
    EXPECT_EQ(edit.Frame(), c.frame);
    EXPECT_EQ(edit.FrameSide(), c.side);
    EXPECT_EQ(edit.BoundsRect().Height(), c.height);
    EXPECT_EQ(edit.Button().BoundsRect(), c.button);
    EXPECT_EQ(edit.EditRect(), c.edit_rect);
    edit.SetShowButton(false);
    ui::Rect whole = c.edit_rect;
    // Hiding the button gives back its width and nothing else; the margin of 2 on the right stays.
    whole.right += c.button.Width();
    EXPECT_EQ(edit.EditRect(), whole) << "without the button: the whole width less 2";
  }
}

// Frame, height and button place depend on each other, so a setter of the look must bring all
// three up to date without waiting for the next SetBounds.
TEST(LinkEdit, ALookChangeResizesAtOnce) {
  ui::headless::Headless ui;
  TLinkEdit edit;
  edit.SetCtl3D(false);
  edit.SetBorder(false);
  edit.SetBounds({0, 0, 121, 30});
  ASSERT_EQ(edit.BoundsRect().Height(), 30);
  int changes = 0;
  // Attached after the setup, so only the look changes below are counted.
  edit.OnChanged = [&] { ++changes; };
  edit.SetBorder(true);
  EXPECT_EQ(edit.BoundsRect().Height(), 21);
  EXPECT_EQ(edit.Button().BoundsRect(), (ui::Rect{102, 0, 120, 20}));
  EXPECT_GT(changes, 0);
  // The border is already on, so this goes from the thin frame to the 3-D one: the height stays 21
  // and the button moves in from 120 to 117.
  edit.SetCtl3D(true);
  EXPECT_EQ(edit.Button().BoundsRect(), (ui::Rect{99, 0, 117, 17}));
}

TEST(LinkEdit, AGlyphTakesThePlaceOfTheKind) {
  ui::headless::Headless ui;
  TLinkEdit edit;
  edit.SetBounds({10, 10, 131, 40});
  ASSERT_EQ(edit.GlyphType(), TLinkGlyphType::ltEllipsis);
  // Setting a glyph puts the count back to 1, whatever was asked before. A caller with several
  // images in one bitmap has to give the count after the glyph, as is done further down.
  edit.SetNumGlyphs(3);
  edit.SetGlyph(ui::Bitmap(12, 5));
  EXPECT_EQ(edit.GlyphType(), TLinkGlyphType::ltNone);
  EXPECT_EQ(edit.NumGlyphs(), 1);
  EXPECT_TRUE(edit.Button().Caption().empty());
  // Two images side by side: the button draws the first, and no caption.
  edit.SetNumGlyphs(2);
  ui::headless::RecordingCanvas canvas;
  edit.Button().Paint(canvas);
  std::vector<ui::Size> drawn;
  bool text = false;
  for (const ui::headless::DrawOp& op : canvas.Ops()) {
    if (op.kind == ui::headless::DrawOp::Kind::Bitmap) drawn.push_back({op.box.Width(), op.box.Height()});
    if (op.kind == ui::headless::DrawOp::Kind::Text) text = true;
  }
  // Half of the 12 pixel bitmap, and one entry only: the second image is not drawn as well.
  EXPECT_EQ(drawn, (std::vector<ui::Size>{{6, 5}}));
  EXPECT_FALSE(text);
  // A kind again drops the glyph.
  edit.SetGlyphType(TLinkGlyphType::ltEllipsis);
  EXPECT_FALSE(edit.Button().Glyph().has_value());
  EXPECT_EQ(edit.Button().Caption(), "...");
}

// Each step changes one thing and expects the label in its new place at once, so every setter that
// affects the place has to place the label again.
TEST(LinkEdit, LabelFollowsPositionFontAndCaption) {
  ui::headless::Headless ui;
  test::TLabelStore form;
  TLinkEdit edit(&form);
  edit.SetName("edPais");
  edit.SetBounds({100, 50, 200, 60});  // 21 high after sizing
  edit.SetLabelCaption("&Pa\xEDs:");   // 27 x 14
  ASSERT_NE(edit.Label(), nullptr);
  edit.Label()->SetSeparator('\0');
  // Neither position nor spacing was set: the label is on the left, 4 away. It ends at 100 - 4 =
  // 96 and starts at 50 + (21 - 14) / 2 = 53, which counts on the sized height of 21 and not on
  // the 10 given.
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{69, 53, 96, 67}));
  edit.SetLabelPos(TLinkLabelPos::lpTop);
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{100, 32, 127, 46}));
  edit.SetSpacing(2);
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{100, 34, 127, 48}));
  // The font is changed on the label itself, not through the edit box. The bottom stays at 50 - 2
  // = 48 and the taller text moves the top up to 32.
  edit.Label()->SetFont(ui::Font{"Arial", 10});  // "País:" 7+7+7+7+3 = 31 x 16
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{100, 32, 131, 48}));
  edit.SetLabelCaption("Origen:");  // O7 r3 i3 g7 e7 n7 :3 = 37
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{100, 32, 137, 48}));
  // The label goes with the box: left 150, bottom 80 - 2 = 78, top 78 - 16 = 62.
  edit.SetBounds({150, 80, 250, 90});
  EXPECT_EQ(edit.Label()->BoundsRect(), (ui::Rect{150, 62, 187, 78}));
  edit.SetShowing(false);
  EXPECT_FALSE(edit.Label()->Visible());
}

TEST(LinkEdit, FocusColoursAndAlignmentSwap) {
  ui::headless::Headless ui;
  TLinkEdit edit;
  edit.SetAlignment(ui::TextAlignment::Right);
  edit.SetNoFocusColor(ui::clBtnFace);
  edit.SetFocusColor(ui::clInfoBk);
  EXPECT_EQ(edit.Color(), ui::clWindow) << "a new focus colour shows at the next change";
  // The first erase puts the colour for the unfocused box in place, before any focus change has
  // happened.
  edit.FirstErase();
  EXPECT_EQ(edit.Color(), ui::clBtnFace);
  int selected = 0;
  edit.OnSelectAll = [&] { ++selected; };
  // Entering does three things: it takes the focus colour, turns the alignment to the left and
  // asks for the whole text to be selected. With the left alignment the box also stops painting
  // its own text, which leaves that to the host while the user types.
  edit.Enter();
  EXPECT_EQ(edit.Color(), ui::clInfoBk);
  EXPECT_EQ(edit.Alignment(), ui::TextAlignment::Left) << "left-aligned while editing";
  EXPECT_FALSE(edit.PaintsItself());
  EXPECT_EQ(selected, 1);
  edit.Leave();
  EXPECT_EQ(edit.Color(), ui::clBtnFace);
  // The alignment from before Enter has to be remembered and put back; otherwise the box would
  // stay left-aligned after its first focus.
  EXPECT_EQ(edit.Alignment(), ui::TextAlignment::Right);
  EXPECT_TRUE(edit.PaintsItself());
}

TEST(LinkEdit, TextPlacedPerAlignment) {
  // The left edge is 2 and not 0, so a formula that forgets it fails. Right-aligned text keeps one
  // pixel free, 77 here, and centred text starts at (2 + 99 - 21) / 2 = 40.
  const ui::Rect r{2, 0, 99, 17};
  EXPECT_EQ(TLinkEdit::TextX(ui::TextAlignment::Left, r, 21), 2);
  EXPECT_EQ(TLinkEdit::TextX(ui::TextAlignment::Right, r, 21), 99 - 21 - 1);
  EXPECT_EQ(TLinkEdit::TextX(ui::TextAlignment::Center, r, 21), (2 + 99 - 21) / 2);
}

// The fill stops where the button begins: 117 - 18 = 99 in 3-D, and 121 - 17 = 104 without a
// frame, where the button is one narrower. With a border alone the client is 119 x 19; the frame
// runs along its edge at 118 and 18, and the fill is one pixel inside it, 119 - 1 - 18 = 100 wide
// to the right.
TEST(LinkEdit, OwnPaintingPerFrame) {
  ui::headless::Headless ui;
  // A 121 x 21 box, right-aligned "12,5" (6 + 6 + 3 + 6 = 21 wide),
  // disabled: filled in its colour less the button, the text in clGrayText
  // clipped to the filled rectangle.
  struct Case {
    const char* name;
    bool ctl3d, border;
    std::vector<std::string> frame;  // lines drawn before the fill
    ui::Rect fill;
    int y;
  } cases[] = {
      {"3-D: the client 117 x 17", true, true, {}, {0, 0, 99, 17}, 1},
      {"border alone: framed, shrunk by 1",
       false,
       true,
       {"L 0,0-118,0 80000005", "L 118,0-118,18 80000005", "L 118,18-0,18 80000005",
        "L 0,18-0,0 80000005"},
       {1, 1, 100, 18},
       1},
      {"no frame: at the top", false, false, {}, {0, 0, 104, 21}, 0},
      {"3-D look alone: no frame either", true, false, {}, {0, 0, 103, 21}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLinkEdit edit;
    edit.SetCtl3D(c.ctl3d);
    edit.SetBorder(c.border);
    edit.SetBounds({0, 0, 121, 21});
    edit.SetAlignment(ui::TextAlignment::Right);
    edit.SetText("12,5");
    edit.SetEnabled(false);
    ui::headless::RecordingCanvas canvas;
    edit.Paint(canvas);
    // Frame lines first and the fill last, in the order they are drawn.
    std::vector<std::string> shapes = c.frame;
    char fill[64];
    std::snprintf(fill, sizeof fill, "F %d,%d,%d,%d 80000005", c.fill.left, c.fill.top,
                  c.fill.right, c.fill.bottom);
    shapes.push_back(fill);
    EXPECT_EQ(test::Shapes(canvas), shapes);
    // The right-aligned text ends one pixel before the fill's edge: 99 - 21 - 1 = 77 in the 3-D
    // row.
    EXPECT_EQ(test::Runs(canvas),
              (std::vector<test::Run>{{"12,5", c.fill.right - 21 - 1, c.y, 0, ui::clGrayText}}));
    // The text is the last operation, and its clip keeps a longer one off the button and the
    // frame.
    EXPECT_EQ(canvas.Ops().back().clip, c.fill);
  }
}

// The box paints its text only when it is not left-aligned and has no password character. The
// character outweighs the alignment, so a hidden text is never drawn in clear by this code.
TEST(LinkEdit, WhoPaintsTheText) {
  ui::headless::Headless ui;
  struct Case {
    ui::TextAlignment alignment;
    char password;
    bool model_paints;
  } cases[] = {
      {ui::TextAlignment::Left, 0, false},
      {ui::TextAlignment::Right, 0, true},
      {ui::TextAlignment::Center, 0, true},
      {ui::TextAlignment::Right, '*', false},  // the host's echo, never the text itself
      {ui::TextAlignment::Center, '#', false},
      {ui::TextAlignment::Left, '*', false},
  };
  for (const Case& c : cases) {
    TLinkEdit edit;
    edit.SetAlignment(c.alignment);
    edit.SetPasswordChar(c.password);
    EXPECT_EQ(edit.PaintsItself(), c.model_paints)
        << "alignment " << int(c.alignment) << " password " << int(c.password);
  }
  TLinkEdit edit;
  edit.SetAlignment(ui::TextAlignment::Right);
  edit.SetPasswordChar('*');
  // 0 stands for no password character.
  edit.SetPasswordChar(0);
  EXPECT_TRUE(edit.PaintsItself()) << "clearing the character gives the painting back";
}

// KeyDown returns what is to be done, and that answer is all the table checks. Alt+Down clicks
// only when the button is both visible and enabled; each of the next three rows takes away one
// condition. Escape and Enter do not depend on the button.
TEST(LinkEdit, KeyDecisions) {
  ui::headless::Headless ui;
  struct Case {
    TEditKey key;
    bool alt, button_visible, button_enabled;
    TLinkEditKey action;
  } cases[] = {
      {TEditKey::Down, true, true, true, TLinkEditKey::kButtonClick},
      {TEditKey::Down, true, true, false, TLinkEditKey::kDefault},
      {TEditKey::Down, true, false, true, TLinkEditKey::kDefault},
      {TEditKey::Down, false, true, true, TLinkEditKey::kDefault},
      {TEditKey::Escape, false, true, true, TLinkEditKey::kOfferCancel},
      {TEditKey::Enter, false, false, false, TLinkEditKey::kClickDefaults},
      {TEditKey::Other, true, true, true, TLinkEditKey::kDefault},
  };
  for (const Case& c : cases) {
    TLinkEdit edit;
    edit.SetShowButton(c.button_visible);
    edit.SetButtonEnabled(c.button_enabled);
    EXPECT_EQ(edit.KeyDown(c.key, c.alt), c.action)
        << int(c.key) << " alt " << c.alt << " visible " << c.button_visible << " enabled "
        << c.button_enabled;
  }
}

TEST(LinkEdit, ButtonClickFocusesFirstAndDisabledButtonIsInert) {
  ui::headless::Headless ui;
  TLinkEdit edit;
  edit.SetBounds({0, 0, 121, 21});
  // Both callbacks write to one list, so the order between them is recorded as well as the calls.
  std::vector<std::string> events;
  edit.request_focus_ = [&] { events.push_back("focus"); };
  edit.OnButtonClick = [&] { events.push_back("click"); };
  edit.ButtonClick();
  EXPECT_EQ(events, (std::vector<std::string>{"focus", "click"}));

  events.clear();
  // A press alone moves the focus and does not yet count as a click.
  EXPECT_TRUE(edit.ButtonMouseDown());
  EXPECT_EQ(events, (std::vector<std::string>{"focus"}));

  events.clear();
  edit.SetEnabled(false);
  EXPECT_FALSE(edit.Button().Enabled()) << "the button follows the edit box";
  EXPECT_FALSE(edit.ButtonMouseDown()) << "a press on a disabled button is swallowed";
  // The swallowed press does not take the focus either.
  EXPECT_TRUE(events.empty());
  edit.SetEnabled(true);
  EXPECT_TRUE(edit.Button().Enabled()) << "and enabling it enables the button again";
}

// Only the columns of a visible, disabled button miss. The right edge is exclusive, so 116 misses
// and 117 hits again, and x is not held to the box: -1 hits too.
TEST(LinkEdit, HitTestOverTheButtonColumns) {
  ui::headless::Headless ui;
  TLinkEdit edit;
  edit.SetBounds({0, 0, 121, 21});
  const ui::Rect b = edit.Button().BoundsRect();  // columns 99 to 116
  ASSERT_EQ(b, (ui::Rect{99, 0, 117, 17}));
  struct Case {
    int x;
    bool enabled, hit;
  } cases[] = {
      {0, true, true},        {98, true, true},   {99, true, true},
      {116, true, true},      {0, false, true},   {98, false, true},
      {99, false, false},     {108, false, false}, {116, false, false},
      {117, false, true},     {-1, false, true},
  };
  for (const Case& c : cases) {
    edit.SetButtonEnabled(c.enabled);
    EXPECT_EQ(edit.HitTest(c.x), c.hit) << "x " << c.x << " button enabled " << c.enabled;
  }
  // The last row left the button disabled, so column 108 would still miss if hiding it made no
  // difference.
  edit.SetShowButton(false);
  EXPECT_TRUE(edit.HitTest(108)) << "a hidden button leaves its columns to the text";
  edit.SetShowButton(true);
  // The button follows the edit box's own enabling.
  edit.SetButtonEnabled(true);
  // The button itself was enabled just before; disabling the edit box is enough to make its
  // columns miss.
  edit.SetEnabled(false);
  EXPECT_FALSE(edit.HitTest(100));
  edit.SetEnabled(true);
  EXPECT_TRUE(edit.HitTest(100));
}

}  // namespace
}  // namespace velor::navi
