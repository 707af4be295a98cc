// TListBoxEx filling on the Qt layer (offscreen): N and 10N items added one
// by one, measured as they come, then painted once (which sets the
// horizontal extent). Figures: the time for 10N over the time for N (goal
// at most 12), and the width measurements per added item during the fill
// (goal at most 1).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "ui/controls/list_box_ex.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_platform.h"

namespace {

std::vector<std::string> Names(int n) {
  static const char* const kParts[] = {"Rep\xFA" "blica", "de", "las", "Islas", "Uni\xF3n",
                                       "Democr\xE1tica", "del", "Norte", "Espa\xF1" "a"};
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    std::string s;
    for (int w = 0; w <= i % 7; ++w) s += std::string(kParts[(i * 3 + w) % 9]) + ' ';
    names.push_back(s + std::to_string(i));
  }
  return names;
}

struct Fill {
  double ms = 0;
  long measures = 0;
};

Fill FillAndPaint(const std::vector<std::string>& names) {
  Fill fill;
  QImage image(240, 400, QImage::Format_RGB32);
  fill.ms = velor::bench::BestMs(5, [&] {
    velor::navi::TListBoxEx list;
    list.SetFont(velor::ui::Font{"MS Sans Serif", 8});
    list.SetClientSize({240, 400});
    long measures = 0;
    list.OnGetText = [&](int i) {
      ++measures;
      return list.Item(i);
    };
    for (const std::string& name : names) list.Add(name);
    QPainter painter(&image);
    velor::ui::qt::QtCanvas canvas(&painter);
    list.Paint(canvas);
    benchmark::DoNotOptimize(list.HorizontalExtent());
    fill.measures = measures;
  });
  return fill;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  const int n = 2000;
  const Fill small = FillAndPaint(Names(n));
  const Fill large = FillAndPaint(Names(10 * n));
  velor::bench::Figure("ui.listboxex.scale10", large.ms / small.ms);
  velor::bench::Figure("ui.listboxex.measures_per_add",
                       static_cast<double>(large.measures) / (10.0 * n));
  return 0;
}
