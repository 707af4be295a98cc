// The header: section layout, text placing, the dead zones around borders,
// the press/move/release machine with and without AsButton, BeforeChange,
// a form's own mouse moves, SetActiveSection's bounds, border dragging, and
// the faces it paints (test font: MS Sans Serif 8, tmHeight 14).
#include "ui/controls/new_header.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

// Puts the borders at x = 50, 100, 150 and 200, so tests can name sections by pixel: 110 lies in
// section 2, 160 in section 3. The default client is 50 pixels wider than the sections, leaving
// room for points past the last one.
TNewHeader FourSections(int client_width = 250) {
  TNewHeader h;
  h.SetSections({{"Uno", 50}, {"Dos", 50}, {"Tres", 50}, {"Cuatro", 50}});
  h.SetClientSize({client_width, 20});
  return h;
}

// A section left without room gets no rectangle at all. With 50 + 99 = 149 in a client of 150, the
// second section is widened to 150 and the third drops out, while 50 + 98 = 148 still leaves the
// third a strip from 148 to 150. An empty header yields one rectangle over the whole client.
TEST(NewHeader, Layout) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int client;
    std::vector<ui::Rect> rects;
  } cases[] = {
      {"last stretched", {50, 50}, 150, {{0, 0, 50, 20}, {50, 0, 150, 20}}},
      {"1 pixel short of the edge", {50, 99, 30}, 150, {{0, 0, 50, 20}, {50, 0, 150, 20}}},
      {"2 pixels short", {50, 98, 30}, 150, {{0, 0, 50, 20}, {50, 0, 148, 20}, {148, 0, 150, 20}}},
      {"beyond the edge", {100, 100, 100}, 150, {{0, 0, 100, 20}, {100, 0, 150, 20}}},
      {"no sections", {}, 150, {{0, 0, 150, 20}}},
  };
  for (const Case& c : cases) {
    TNewHeader h;
    std::vector<THeaderSection> sections;
    for (int w : c.widths) sections.push_back({"x", w});
    h.SetSections(sections);
    h.SetClientSize({c.client, 20});
    EXPECT_EQ(h.SectionRects(), c.rects) << c.name;
  }
}

// Left text starts 3 pixels in, at 50 + 3 = 53; right text ends 3 short of the edge, from 100 - 18
// - 3 = 79; centred text starts at 50 + 29 / 2 = 64. Being active moves text 1 right and 1 down,
// so the centred case becomes (65, 4).
TEST(NewHeader, TextPlacedPerAlignmentWithActiveOffset) {
  ui::headless::Headless ui;
  // Section 1 is (50, 100); "Dos" is 18 wide; y = (20 - 14) div 2.
  struct Case {
    ui::TextAlignment alignment;
    bool active;
    int x, y;
  } cases[] = {
      {ui::TextAlignment::Left, false, 53, 3},
      {ui::TextAlignment::Left, true, 54, 4},
      {ui::TextAlignment::Right, false, 100 - 18 - 3, 3},
      {ui::TextAlignment::Center, false, 50 + (50 - 18 - 3) / 2, 3},
      {ui::TextAlignment::Center, true, 50 + (50 - 18 - 3) / 2 + 1, 4},
  };
  for (const Case& c : cases) {
    TNewHeader h = FourSections();
    h.SetAlignment(c.alignment);
    if (c.active) h.SetActiveSection(1);
    ui::headless::RecordingCanvas canvas;
    h.Paint(canvas);
    const auto runs = test::Runs(canvas);
    // Stops the test unless there is one run per section, since runs[1] is read as section 1's
    // text below.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].x, c.x) << int(c.alignment) << " active " << c.active;
    EXPECT_EQ(runs[1].y, c.y);
  }
}

// A hit returns the section under the mouse. A point in the client that hits none returns the
// active section, 2 here, with hit false; the right button or a point outside the client returns
// -1. Around the border at 50, x = 46 and 54 hit but 47 and 52 do not. With a height of 20, y = 20
// is the first row outside.
TEST(NewHeader, SectionAtLeavesBordersFree) {
  TNewHeader h = FourSections();
  h.SetActiveSection(2);
  struct Case {
    TMouseButton button;
    int x, y;
    int section;
    bool hit;
  } cases[] = {
      {TMouseButton::mbLeft, 4, 5, 0, true},     {TMouseButton::mbLeft, 3, 5, 2, false},
      {TMouseButton::mbLeft, 46, 5, 0, true},    {TMouseButton::mbLeft, 47, 5, 2, false},
      {TMouseButton::mbLeft, 52, 5, 2, false},   // 2 pixels right of a border
      {TMouseButton::mbLeft, 54, 5, 1, true},    {TMouseButton::mbLeft, 199, 5, 3, true},
      {TMouseButton::mbLeft, 220, 5, 2, false},  // past the sections, inside the client
      {TMouseButton::mbRight, 60, 5, -1, false}, {TMouseButton::mbLeft, 60, 20, -1, false},
      {TMouseButton::mbLeft, -1, 5, -1, false},
  };
  for (const Case& c : cases) {
    // Starts true so that the cases expecting false fail unless SectionAt writes it.
    bool hit = true;
    EXPECT_EQ(h.SectionAt(c.button, c.x, c.y, hit), c.section) << "x " << c.x << " y " << c.y;
    EXPECT_EQ(hit, c.hit) << "x " << c.x;
  }
}

// Here x = 110 is section 2, 160 section 3 and 10 section 0, and section 0 starts active. A press
// activates its section at once, dragging off shows -1, and a release elsewhere puts 0 back. A
// click counts only when the release falls on the pressed section. With AsButton the active
// section ends at -1 whether or not it clicked.
TEST(NewHeader, PressMoveReleaseMachine) {
  struct Step {
    char event;  // D press, M move, U release
    int x;
    int active_after;
  };
  struct Case {
    const char* name;
    bool as_button;
    bool refuse;
    std::vector<Step> steps;
    std::vector<int> clicks;
  } cases[] = {
      {"drag off and release elsewhere restores",
       false, false, {{'D', 110, 2}, {'M', 160, -1}, {'U', 160, 0}}, {}},
      {"back onto the pressed section", false, false,
       {{'D', 110, 2}, {'M', 160, -1}, {'M', 120, 2}, {'U', 120, 2}}, {2}},
      {"tab click", false, false, {{'D', 110, 2}, {'U', 110, 2}}, {2}},
      {"push button", true, false, {{'D', 110, 2}, {'U', 110, -1}}, {2}},
      {"push button dragged off", true, false, {{'D', 110, 2}, {'M', 10, -1}, {'U', 10, -1}}, {}},
      {"refused", false, true, {{'D', 110, 0}, {'M', 160, 0}, {'U', 110, 0}}, {}},
      {"press on a border presses nothing", false, false, {{'D', 101, 0}, {'U', 110, 0}}, {}},
      {"moves without a press do nothing", false, false, {{'M', 110, 0}, {'U', 110, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNewHeader h = FourSections();
    h.SetActiveSection(0);
    h.SetAsButton(c.as_button);
    std::vector<int> clicks, asked;
    h.OnSectionClick = [&](int i) { clicks.push_back(i); };
    h.BeforeChange = [&](int i, bool& allow) {
      asked.push_back(i);
      allow = !c.refuse;
    };
    for (const Step& s : c.steps) {
      if (s.event == 'D') h.MouseDown(TMouseButton::mbLeft, s.x, 5);
      if (s.event == 'M') h.MouseMove(s.x, 5);
      if (s.event == 'U') h.MouseUp(TMouseButton::mbLeft, s.x, 5);
      EXPECT_EQ(h.ActiveSection(), s.active_after) << s.event << " " << s.x;
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(h.Pressed(), -1);
  }
}

TEST(NewHeader, FormMouseMoveReplacesTheHeaders) {
  TNewHeader h = FourSections();
  h.SetActiveSection(0);
  std::vector<int> moves;
  h.OnMouseMove = [&](int x, int) { moves.push_back(x); };
  // In the machine test above, the same press and move without OnMouseMove turn the active section
  // to -1; here the 2 set by the press must stay.
  h.MouseDown(TMouseButton::mbLeft, 110, 5);
  h.MouseMove(160, 5);
  EXPECT_EQ(h.ActiveSection(), 2) << "the header's own move handling no longer runs";
  EXPECT_EQ(moves, (std::vector<int>{160}));
}

TEST(NewHeader, SetActiveSectionBounds) {
  TNewHeader h = FourSections();
  int paints = 0;
  h.OnInvalidate = [&] { ++paints; };
  h.SetActiveSection(3);
  EXPECT_EQ(h.ActiveSection(), 3);
  // Four sections allow -1 to 3: -2 and 4 fall outside, and 3 is already active.
  for (int bad : {-2, 4, 3}) h.SetActiveSection(bad);
  EXPECT_EQ(h.ActiveSection(), 3);
  EXPECT_EQ(paints, 1) << "ignored values and the same value repaint nothing";
  h.SetActiveSection(-1);
  EXPECT_EQ(h.ActiveSection(), -1);
}

// The border at x = 100 belongs to the section on its left, 1, and can be grabbed 3 pixels to
// either side. The new width is the mouse x less the section's start at 50, not the distance
// dragged: 130 gives 80, and 20 gives -30, held at 0. OnSizing reports each move, OnSized the
// final width once on release.
TEST(NewHeader, DraggingABorder) {
  TNewHeader h = FourSections();
  h.SetAllowResize(true);
  std::vector<std::pair<int, int>> sizing, sized;
  h.OnSizing = [&](int i, int w) { sizing.push_back({i, w}); };
  h.OnSized = [&](int i, int w) { sized.push_back({i, w}); };
  EXPECT_EQ(h.SizingSectionAt(97, 5), 1);
  EXPECT_EQ(h.SizingSectionAt(103, 5), 1);
  EXPECT_EQ(h.SizingSectionAt(200, 5), -1) << "never the last section";
  h.MouseDown(TMouseButton::mbLeft, 102, 5);
  h.MouseMove(130, 5);
  h.MouseMove(20, 5);  // left of the section's start
  h.MouseUp(TMouseButton::mbLeft, 20, 5);
  EXPECT_EQ(sizing, (std::vector<std::pair<int, int>>{{1, 80}, {1, 0}}));
  EXPECT_EQ(sized, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(h.SectionWidth(1), 0);
  EXPECT_EQ(h.ActiveSection(), -1) << "a drag selects nothing";

  // Resizing is off until asked for, so the same press and move leave the width alone.
  TNewHeader fixed = FourSections();
  fixed.MouseDown(TMouseButton::mbLeft, 102, 5);
  fixed.MouseMove(130, 5);
  EXPECT_EQ(fixed.SectionWidth(1), 50) << "without AllowResize nothing is dragged";
}

// Section 0 is 40 wide but its face reaches 41, so its right frame line and section 1's left one
// share column 40. Active section 1 has shadow instead of highlight on its top and left, and its
// text is offset to x = 40 + 3 + 1 = 44, y = 4.
TEST(NewHeader, GoldenFaces) {
  ui::headless::Headless ui;
  TNewHeader h;
  h.SetSections({{"A", 40}, {"B", 60}});
  h.SetClientSize({100, 20});
  h.SetActiveSection(1);
  h.SetSelectedStyle(ui::kBold);
  h.SetUnSelectedStyle(ui::kItalic);
  h.SetSelectedBackground(true);
  ui::headless::RecordingCanvas canvas;
  h.Paint(canvas);
  // Colours: 80000006 window frame, 8000000F face, 80000014 highlight,
  // 80000010 shadow, 80000000 scroll bar.
  const std::vector<std::string> shapes = {
      // Section 0, up, over (0, 0, 41, 20).
      "L 0,0-40,0 80000006", "L 40,0-40,19 80000006", "L 40,19-0,19 80000006",
      "L 0,19-0,0 80000006", "F 1,1,40,19 8000000F", "L 1,18-1,1 80000014",
      "L 1,1-40,1 80000014", "L 39,2-39,18 80000010", "L 39,18-1,18 80000010",
      "F 3,3,38,17 8000000F",
      // Section 1, the last: down, over (40, 0, 99, 20), on the scroll-bar colour.
      "L 40,0-98,0 80000006", "L 98,0-98,19 80000006", "L 98,19-40,19 80000006",
      "L 40,19-40,0 80000006", "F 41,1,98,19 8000000F", "L 41,18-41,1 80000010",
      "L 41,1-98,1 80000010", "F 43,3,96,17 80000000"};
  EXPECT_EQ(test::Shapes(canvas), shapes);
  EXPECT_EQ(test::Runs(canvas), (std::vector<test::Run>{{"A", 3, 3, ui::kItalic, ui::clWindowText},
                                                         {"B", 44, 4, ui::kBold, ui::clWindowText}}));
  const auto& ops = canvas.Ops();
  EXPECT_EQ(ops.back().clip, (ui::Rect{41, 1, 99, 19})) << "text clipped to the section less 1";
  EXPECT_TRUE(ops.back().transparent);

  // Without SelectedBackground the inner face keeps the face colour.
  h.SetSelectedBackground(false);
  // A fresh canvas holds this paint alone; its last shape is section 1's inner face, the one the
  // setting affects.
  ui::headless::RecordingCanvas plain;
  h.Paint(plain);
  EXPECT_EQ(test::Shapes(plain).back(), "F 43,3,96,17 8000000F");
}

}  // namespace
}  // namespace velor::navi
