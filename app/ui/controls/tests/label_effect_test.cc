// The extruded-shadow label: the copies it draws for each style and
// direction, and the size it takes.
#include "ui/controls/label_effect.h"

#include <gtest/gtest.h>

#include "ui/controls/tests/draw_ops.h"
#include "ui/headless/headless.h"
#include "ui/headless/recording_canvas.h"

namespace velor::navi {
namespace {

using test::Runs;

TEST(LabelEffect, ShadowCopiesByStyleAndDirection) {
  ui::headless::Headless ui;
  constexpr ui::Color S = ui::clGray;
  constexpr ui::Color F = ui::clNavy;
  constexpr ui::FontStyles B = ui::kBold;
  struct Case {
    const char* name;
    TEffectStyle style;
    TEffectDirection direction;
    int depth;
    std::vector<test::Run> runs;
  } cases[] = {
      {"extruded down-right, farthest first", TEffectStyle::esExtruded, TEffectDirection::edDownRight, 3,
       {{"dbVelor", 3, 3, B, S}, {"dbVelor", 2, 2, B, S}, {"dbVelor", 1, 1, B, S}, {"dbVelor", 0, 0, B, F}}},
      {"extruded up-left", TEffectStyle::esExtruded, TEffectDirection::edUpLeft, 2,
       {{"dbVelor", 0, 0, B, S}, {"dbVelor", 1, 1, B, S}, {"dbVelor", 2, 2, B, F}}},
      {"one shadow down-left", TEffectStyle::esShadow, TEffectDirection::edDownLeft, 2,
       {{"dbVelor", 0, 2, B, S}, {"dbVelor", 2, 0, B, F}}},
      {"no effect", TEffectStyle::esNone, TEffectDirection::edUpRight, 5, {{"dbVelor", 0, 0, B, F}}},
      {"depth 0 shadow", TEffectStyle::esShadow, TEffectDirection::edDownRight, 0, {{"dbVelor", 0, 0, B, F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLabelEffect label;
    label.SetCaption("dbVelor");
    label.SetStyle(c.style);
    label.SetDirection(c.direction);
    label.SetDepth(c.depth);
    ui::headless::RecordingCanvas canvas;
    label.Paint(canvas);
    EXPECT_EQ(Runs(canvas), c.runs);
  }
}

TEST(LabelEffect, AutoSizeAddsTheDepthAndOpaqueFills) {
  ui::headless::Headless ui;
  TLabelEffect label;
  int changes = 0;
  label.OnChanged = [&] { ++changes; };
  label.SetCaption("para Linux");
  label.SetDepth(-3);
  EXPECT_EQ(label.Depth(), 0);
  label.SetDepth(4);
  ui::headless::RecordingCanvas canvas;
  canvas.SetFont(label.Font());
  const ui::Size text = canvas.TextExtent("para Linux");
  label.SetBounds({10, 20, 11, 21});
  label.Measure(canvas);
  EXPECT_EQ(label.BoundsRect(), (ui::Rect{10, 20, 10 + text.width + 4, 20 + text.height + 4}));
  label.SetStyle(TEffectStyle::esNone);
  EXPECT_EQ(label.MeasureCaption(canvas), text);
  EXPECT_GT(changes, 0);

  label.SetTransparent(false);
  label.SetColor(ui::clYellow);
  ui::headless::RecordingCanvas fill;
  label.Paint(fill);
  ASSERT_FALSE(fill.Ops().empty());
  EXPECT_EQ(fill.Ops().front().kind, ui::headless::DrawOp::Kind::Fill);
}

}  // namespace
}  // namespace velor::navi
