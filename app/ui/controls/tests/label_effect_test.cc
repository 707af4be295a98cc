// The extruded-shadow label: the copies it draws for each style, and the
// size it takes.
#include "ui/controls/label_effect.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/headless/headless.h"
#include "ui/headless/recording_canvas.h"

namespace velor::navi {
namespace {

using test::Runs;

// An extruded label of depth 3 draws a copy at each offset from 3 down to 1 and a plain shadow
// just one at the full depth. The caption at 0,0 comes last in both, so it lies on top.
TEST(LabelEffect, ShadowCopiesByStyle) {
  ui::headless::Headless ui;
  constexpr ui::Color S = ui::clGray;
  constexpr ui::Color F = ui::clNavy;
  constexpr ui::FontStyles B = ui::kBold;
  struct Case {
    const char* name;
    TEffectStyle style;
    int depth;
    std::vector<test::Run> runs;
  } cases[] = {
      {"extruded, farthest first", TEffectStyle::esExtruded, 3,
       {{"dbVelor", 3, 3, B, S}, {"dbVelor", 2, 2, B, S}, {"dbVelor", 1, 1, B, S}, {"dbVelor", 0, 0, B, F}}},
      {"one shadow", TEffectStyle::esShadow, 2, {{"dbVelor", 2, 2, B, S}, {"dbVelor", 0, 0, B, F}}},
      {"no effect", TEffectStyle::esNone, 5, {{"dbVelor", 0, 0, B, F}}},
      {"depth 0 shadow", TEffectStyle::esShadow, 0, {{"dbVelor", 0, 0, B, F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No font or colour is set, so the bold style, the navy text and the grey shadow in the table
    // are the label's defaults.
    TLabelEffect label;
    label.SetCaption("dbVelor");
    label.SetStyle(c.style);
    label.SetDepth(c.depth);
    ui::headless::RecordingCanvas canvas;
    label.Paint(canvas);
    EXPECT_EQ(Runs(canvas), c.runs);
  }
}

TEST(LabelEffect, TakesTheCaptionsSizePlusTheDepthAndFillsNothing) {
  ui::headless::Headless ui;
  TLabelEffect label;
  int changes = 0;
  label.OnChanged = [&] { ++changes; };
  label.SetCaption("para Linux");
  // A negative depth is kept as 0.
  label.SetDepth(-3);
  EXPECT_EQ(label.Depth(), 0);
  label.SetDepth(4);
  ui::headless::RecordingCanvas canvas;
  // The expected size has to be measured in the label's own font.
  canvas.SetFont(label.Font());
  const ui::Size text = canvas.TextExtent("para Linux");
  // A box of 1 x 1: Measure replaces the size and leaves the corner at 10,20.
  label.SetBounds({10, 20, 11, 21});
  label.Measure(canvas);
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{10, 20, 10 + text.width + 4, 20 + text.height + 4}));
  // The depth is still 4 here, but without an effect it adds nothing to the size.
  label.SetStyle(TEffectStyle::esNone);
  EXPECT_EQ(label.MeasureCaption(canvas), text);
  EXPECT_GT(changes, 0);

  // The panel under it shows through.
  ui::headless::RecordingCanvas paint;
  label.Paint(paint);
  // Without a drawn operation the loop below would pass having checked nothing.
  ASSERT_FALSE(paint.Ops().empty());
  for (const ui::headless::DrawOp& op : paint.Ops())
    EXPECT_NE(op.kind, ui::headless::DrawOp::Kind::Fill);
}

}  // namespace
}  // namespace velor::navi
