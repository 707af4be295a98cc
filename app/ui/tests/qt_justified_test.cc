// Justified text on a real Qt canvas: with Liberation metrics every line of a
// paragraph but the last reaches the right margin in pixels, and the height
// measured is the height drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/draw_text.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/xjustf.h"

namespace velor::navi {
namespace {

// The rightmost column holding ink in rows [top, bottom), -1 when none.
int RightmostInk(const QImage& image, int top, int bottom) {
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = top; y < bottom; ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

TEST(QtJustifiedText, LinesReachTheRightMarginButTheLast) {
  ui::qt::test::App();
  static constexpr auto kDescription = codepage::Ansi(
      "Animales vivos de la especie bovina, incluidos los de las especies de bisontes y "
      "búfalos, reproductores de raza pura y los demás");
  QImage image(420, 200, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 dpi
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  const unsigned format = ui::DT_EDITCONTROL | ui::DT_WORDBREAK;
  int line_height = 0;
  int measured = 0;
  int drawn = 0;
  {
    QPainter painter(&image);
    ui::qt::QtCanvas canvas(&painter);
    canvas.SetFont(ui::Font{"Arial", 10, 0, ui::clBlack});
    canvas.SetTextBackground(ui::clWhite, true);
    line_height = canvas.Metrics().tm.height;
    ui::Rect calc{10, 0, 400, 0};
    measured = DrawJustifiedText(canvas, kDescription.c_str(), -1, calc, format | ui::DT_CALCRECT);
    ui::Rect r{10, 0, 400, 200};
    drawn = DrawJustifiedText(canvas, kDescription.c_str(), -1, r, format);
  }
  EXPECT_EQ(measured, drawn);
  const int lines = drawn / line_height;
  ASSERT_GE(lines, 2);
  for (int line = 0; line < lines; ++line) {
    const int ink = RightmostInk(image, line * line_height, (line + 1) * line_height);
    if (line + 1 < lines) {
      EXPECT_LE(ink, 400) << "line " << line;
      EXPECT_GE(ink, 400 - 4) << "line " << line;
    } else {
      EXPECT_LT(ink, 400 - 20) << "the last line stays ragged";
    }
  }
}

}  // namespace
}  // namespace velor::navi
