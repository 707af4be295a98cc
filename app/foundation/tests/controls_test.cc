// TGauge and TLabelStr as models, measured and painted on the headless
// platform's test font and recording canvas.
#include <gtest/gtest.h>

#include "foundation/gauge.h"
#include "foundation/labelstr.h"
#include "ui/headless/headless.h"
#include "ui/headless/recording_canvas.h"

namespace velor::foundation {
namespace {

using ui::headless::DrawOp;
using ui::headless::Headless;
using ui::headless::RecordingCanvas;

TEST(Gauge, PercentageAndRangeTable) {
  struct Case {
    const char* shows;
    int min, max, position;  // set in this order
    int min_after, max_after, position_after, percent;
  } cases[] = {
      {"Min = Max shows 0", 0, 0, 0, 0, 0, 0, 0},
      {"a quarter", 0, 200, 50, 0, 200, 50, 25},
      {"rounded to nearest", 0, 3, 2, 0, 3, 2, 67},
      {"a half rounds up", 0, 200, 1, 0, 200, 1, 1},
      {"position clamped up", 10, 20, 5, 10, 20, 10, 0},
      {"position clamped down", 10, 20, 25, 10, 20, 20, 100},
      {"negative range", -50, 50, 0, -50, 50, 0, 50},
      {"full int range", -2147483647 - 1, 2147483647, 0, -2147483647 - 1, 2147483647, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TGauge g;
    g.SetMax(c.max > 0 ? c.max : 0);  // a maximum first keeps a high minimum whole
    g.SetMin(c.min);
    g.SetMax(c.max);
    g.SetPosition(c.position);
    EXPECT_EQ(g.Min(), c.min_after);
    EXPECT_EQ(g.Max(), c.max_after);
    EXPECT_EQ(g.Position(), c.position_after);
    EXPECT_EQ(g.PercentDone(), c.percent);
  }
}

// The setters never leave Min above Max or the position outside them. A limit that would cross the
// other limit is held at it, while a limit that crosses the position moves the position along.
TEST(Gauge, MinAndMaxPullThePosition) {
  TGauge g;
  g.SetPosition(80);
  g.SetMax(60);
  EXPECT_EQ(g.Position(), 60) << "Max below Position pulls it down";
  g.SetMin(70);
  EXPECT_EQ(g.Min(), 60) << "Min is held at most Max";
  // Min and Max are now both 60, which is why the SetMax(10) below can go no lower.
  EXPECT_EQ(g.Position(), 60);
  g.SetMax(10);
  EXPECT_EQ(g.Max(), 60) << "Max is held at least Min";
  // Min has to come down from 60 before the position can be set to 20.
  g.SetMin(0);
  g.SetMax(100);
  g.SetPosition(20);
  g.SetMin(30);
  EXPECT_EQ(g.Position(), 30) << "Min above Position pulls it up";
}

TEST(Gauge, RepaintsOnlyWhenThePercentageChanges) {
  TGauge g;
  g.SetMax(1000);
  // Taken after SetMax, so that only repaints caused by the calls below are counted.
  const int before = g.Invalidations();
  g.SetPosition(1);  // 0.1 %: still 0
  g.SetPosition(4);
  EXPECT_EQ(g.Invalidations(), before);
  g.SetPosition(5);  // 0.5 %: 1
  EXPECT_EQ(g.Invalidations(), before + 1);
  // Of these three calls two count: the first change to red and the hidden text. The second red
  // changes nothing, which makes before + 3 together with the repaint at 0.5 %.
  g.SetForeColor(ui::clRed);
  g.SetForeColor(ui::clRed);
  g.SetShowText(false);
  EXPECT_EQ(g.Invalidations(), before + 3);
  g.SetBackColor(g.BackColor());
  EXPECT_EQ(g.Invalidations(), before + 3) << "an unchanged colour repaints nothing";
  g.SetBackColor(ui::clYellow);
  EXPECT_EQ(g.Invalidations(), before + 4);
}

// The fill is the percentage of one pixel more than the area's width or height, rounded and then
// held inside the area. At 50 % with a border, 50 x 99 / 100 = 49.5 gives 50 pixels, from 1 to 51;
// without one, 50 x 101 / 100 = 50.5 gives 51. At 100 % the 99 pixels are cut to the 98 there are.
// The vertical bar counts back from the bottom: 24.75 gives 25, and 99 - 25 = 74.
TEST(Gauge, FilledAreaTable) {
  struct Case {
    const char* shows;
    TGaugeKind kind;
    TBorderStyle border;
    int position;
    ui::Rect filled;
  } cases[] = {
      // Bar area 1..99 (98 wide): percentage x 99 / 100, rounded.
      {"half", TGaugeKind::gkHorizontalBar, TBorderStyle::bsSingle, 50, {1, 1, 51, 99}},
      {"nothing at 0", TGaugeKind::gkHorizontalBar, TBorderStyle::bsSingle, 0, {}},
      {"1 % is one pixel", TGaugeKind::gkHorizontalBar, TBorderStyle::bsSingle, 1, {1, 1, 2, 99}},
      {"full stays inside",
       TGaugeKind::gkHorizontalBar,
       TBorderStyle::bsSingle,
       100,
       {1, 1, 99, 99}},
      {"no border: the whole control",
       TGaugeKind::gkHorizontalBar,
       TBorderStyle::bsNone,
       50,
       {0, 0, 51, 100}},
      {"vertical from the bottom",
       TGaugeKind::gkVerticalBar,
       TBorderStyle::bsSingle,
       25,
       {1, 74, 99, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TGauge g;
    g.SetKind(c.kind);
    g.SetBorderStyle(c.border);
    g.SetPosition(c.position);
    EXPECT_EQ(g.FilledArea(), c.filled);
  }
}

// The order of the operations matters, as each covers part of the one before: border, background,
// fill, then the text once for each side of the fill's edge.
TEST(Gauge, PaintsBarFillAndInvertedText) {
  Headless gui;
  RecordingCanvas canvas;
  TGauge g;
  g.SetBounds({10, 10, 110, 40});
  g.SetPosition(40);
  g.Paint(canvas);
  const auto& ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].box, (ui::Rect{10, 10, 110, 40}));
  EXPECT_EQ(ops[0].brush_color, ui::clBlack);
  EXPECT_EQ(ops[1].box, (ui::Rect{11, 11, 109, 39}));
  EXPECT_EQ(ops[1].brush_color, ui::clWhite);
  EXPECT_EQ(ops[2].box, (ui::Rect{11, 11, 51, 39}));  // 40 x 99 / 100 = 39.6
  EXPECT_EQ(ops[2].brush_color, ui::clNavy);
  // "40%": the same run twice, inverted over each part.
  ASSERT_EQ(ops[3].kind, DrawOp::Kind::Text);
  EXPECT_EQ(ops[3].text, "40%");
  EXPECT_EQ(ops[3].clip, (ui::Rect{11, 11, 51, 39}));
  // The complement of navy, as black below is the complement of white, so the text stands out on
  // both parts.
  EXPECT_EQ(ops[3].text_color, ui::Rgb(0xFF, 0xFF, 0x7F));
  EXPECT_EQ(ops[4].clip, (ui::Rect{51, 11, 109, 39}));
  EXPECT_EQ(ops[4].text_color, ui::clBlack);
  // Both runs start at the same point and their clips meet at x = 51, so a character lying across
  // the edge changes colour in the middle without shifting.
  EXPECT_EQ(ops[3].at, ops[4].at);
  EXPECT_EQ(canvas.GetClip(), std::nullopt) << "clip restored";
}

// A focus control that counts how often it is given the focus and can be told to refuse it through
// `can`.
class Target : public TFocusTarget {
 public:
  bool can = true;
  int focused = 0;
  bool CanFocus() const override { return can; }
  void SetFocus() override { ++focused; }
};

TEST(LabelStr, CaptionAndAutoSize) {
  Headless gui;  // test font at 8 points: "Hola" 21 x 14
  TLabelStr label;
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{0, 0, 65, 17}));
  label.SetCaption("&");
  EXPECT_EQ(label.Caption().Length(), 0u) << "a lone & is no caption";
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{0, 0, 65, 17})) << "no size without a caption";
  label.SetShowAccelChar(false);
  label.SetCaption("&");
  EXPECT_EQ(label.Caption().Str(), "&");
  label.SetShowAccelChar(true);
  label.SetCaption(nullptr);
  EXPECT_EQ(label.Caption().Length(), 0u);

  label.SetBounds({100, 5, 200, 30});
  label.SetCaption("Hola");
  // Left and top stay at 100 and 5, and the measured 21 x 14 sets the other two edges: 121 and 19.
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{100, 5, 121, 19}));
  label.SetAlignment(ui::TextAlignment::Right);
  // The caption is changed without calling a setter of the label, which still has to notice and
  // measure again. "Hola Hola" is 45 wide, so with the right edge held at 121 the left one moves
  // to 76.
  label.Caption().Append(" Hola");  // through the caption: re-sized too
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{76, 5, 121, 19})) << "right edge kept";

  TLabelStr wrapped;
  wrapped.SetWordWrap(true);
  wrapped.SetBounds({0, 0, 30, 10});
  wrapped.SetCaption("Hola Hola");
  // At 45 the text does not fit in 30, so it breaks into two lines of 21 x 14, and the width
  // shrinks to the longer line.
  EXPECT_EQ(wrapped.BoundsRect(), (ui::Rect{0, 0, 21, 28})) << "two lines at 30";
  wrapped.SetAutoSize(false);
  wrapped.SetCaption("Hola Hola Hola");
  // Three words would need a third line, but with automatic sizing off the bounds stay as they
  // were.
  EXPECT_EQ(wrapped.BoundsRect(), (ui::Rect{0, 0, 21, 28}));

  int parent_told = 0;
  label.OnParentFontChanged = [&] { ++parent_told; };
  label.SetFont(ui::Font{"Arial", 16});
  EXPECT_EQ(parent_told, 1);
  EXPECT_GT(label.BoundsRect().Height(), 19 - 5) << "re-sized for the larger font";
}

TEST(LabelStr, AcceleratorMovesTheFocus) {
  Headless gui;
  Target target;
  TLabelStr label;
  label.SetCaption("&Buscar");
  EXPECT_FALSE(label.DialogChar('b')) << "no focus control";
  label.SetFocusControl(&target);
  EXPECT_TRUE(label.DialogChar('b'));
  // The letter matches in either case; only the one after the & counts, so 'u' is refused below.
  EXPECT_TRUE(label.DialogChar('B'));
  EXPECT_FALSE(label.DialogChar('u'));
  EXPECT_EQ(target.focused, 2);
  target.can = false;
  EXPECT_TRUE(label.DialogChar('b')) << "consumed even when the control cannot take it";
  // Still 2: the key was taken, but SetFocus was not called on a control that cannot have the
  // focus.
  EXPECT_EQ(target.focused, 2);
  target.can = true;
  label.SetEnabled(false);
  EXPECT_FALSE(label.DialogChar('b'));
  label.SetEnabled(true);
  label.SetShowAccelChar(false);
  EXPECT_FALSE(label.DialogChar('b'));
  label.SetShowAccelChar(true);
  label.SetCaption("&\xF1u");  // Latin-1 letters fold too
  EXPECT_TRUE(label.DialogChar('\xD1'));
  // Told of the very control it points to, the label drops the pointer, and its accelerator is no
  // longer consumed.
  label.Notification(&target);
  EXPECT_EQ(label.FocusControl(), nullptr);
  EXPECT_FALSE(label.DialogChar('\xD1'));
}

TEST(LabelStr, PaintsTheAccelCharOnlyWhenAsked) {
  Headless gui;
  RecordingCanvas canvas;
  TLabelStr label;
  label.SetCaption("&Buscar");
  label.Paint(canvas);
  std::vector<DrawOp> ops = canvas.TakeOps();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::Fill) << "opaque";
  EXPECT_EQ(ops[1].text, "Buscar");
  // The position counts in the text as drawn, without the &, so the B is at 0.
  EXPECT_EQ(ops[1].underline_at, 0);

  label.SetShowAccelChar(false);
  label.SetTransparent(true);
  label.SetBounds({0, 0, 200, 17});
  label.Paint(canvas);
  // TakeOps empties the canvas, so the single operation counted here belongs to the second
  // painting alone.
  ops = canvas.TakeOps();
  ASSERT_EQ(ops.size(), 1u) << "transparent: no fill";
  EXPECT_EQ(ops[0].text, "&Buscar");
  // With accelerators off the & is drawn as an ordinary character, and -1 says that nothing is
  // underlined.
  EXPECT_EQ(ops[0].underline_at, -1);
}

TEST(LabelStr, FlashesOnVirtualTime) {
  Headless gui;
  TLabelStr label;
  label.SetCaption("Aviso");
  // A negative interval is taken by its size, so -200 works as 200.
  label.SetInterval(-200);
  EXPECT_EQ(label.Interval(), 200);
  label.SetFlashing(true);
  EXPECT_TRUE(label.Flashing());
  // One millisecond short of the interval and then exactly on it, to pin down the moment of the
  // change.
  gui.Advance(199);
  EXPECT_TRUE(label.Visible());
  gui.Advance(1);
  EXPECT_FALSE(label.Visible());
  gui.Advance(200);
  EXPECT_TRUE(label.Visible());
  // Set just as the label has changed at 400, so the next change is due a full 500 later.
  label.SetInterval(500);  // the running timer follows
  gui.Advance(499);
  EXPECT_TRUE(label.Visible());
  gui.Advance(1);
  EXPECT_FALSE(label.Visible());
  // Switched off while the label is hidden, the case in which it could otherwise stay invisible.
  label.SetFlashing(false);
  EXPECT_TRUE(label.Visible()) << "off makes it visible";
  // Ten intervals pass without a change, so the timer has really stopped.
  gui.Advance(5000);
  EXPECT_TRUE(label.Visible());
}

}  // namespace
}  // namespace velor::foundation
