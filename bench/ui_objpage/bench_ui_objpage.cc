// The paged list control's cost against its source's size. Figures:
//   ui.objpage.calls.<move>        source calls of a move on 10^6 items over
//                                  the same move on 10^2 items (goal 1.0)
//   ui.objpage.calls_bound.<move>  those calls over 2 x rows + 5 (goal <= 1)
//   ui.objpage.move_time.1e6_vs_1e2  a walk of moves, 10^6 over 10^2 items
//   ui.objpage.live_excess         most items alive above the rows after any
//                                  step of a seeded walk on 10^6 items (goal 0)
//   ui.objpage.print_all.10x       PrintAll of 10x the items (goal <= 12)
//   ui.objpage.paint.vs_qlistview  a page of one-line rows rendered into a
//                                  QImage against a bare QListView (goal <= 2)
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "ui/headless/headless.h"
#include "ui/objpage/objpage.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "ui/objpage/testing/fake_source.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_platform.h"

namespace {

using namespace velor::navi;
using velor::navi::testing::FakeSource;
using velor::navi::testing::kCount;

constexpr int kRows = 10;  // a 200-pixel page of 20-pixel rows

struct Bench {
  explicit Bench(int size) : source(size) {
    page.SetClientSize({400, kRows * 20});
    page.SetSource(&source);
    page.SetActive(true);
  }
  // The page filled at ordinal `index` with row `row` selected.
  void ShowAt(int index, int row) {
    auto item = source.ItemAtIndex(index);
    page.FillFrom(item.get());
    item.reset();
    page.SelectRow(row);
    source.ResetCalls();
  }
  int Calls() const { return source.WalkCalls() + source.Calls(kCount); }

  FakeSource source;
  TObjectPage page;
};

struct Move {
  const char* name;
  // Where the page stands before: the index filled from, as a fraction of
  // the source, and the selected row.
  double at;
  int row;
  std::function<void(TObjectPage&, int size)> run;
};

const std::vector<Move>& Moves() {
  static const std::vector<Move> moves = {
      {"page_down", 0.5, 3, [](TObjectPage& p, int) { p.PageDown(true); }},
      {"page_up", 0.5, 3, [](TObjectPage& p, int) { p.PageUp(true); }},
      {"line_down", 0.5, kRows - 1, [](TObjectPage& p, int) { p.LineDown(true); }},
      {"line_up", 0.5, 0, [](TObjectPage& p, int) { p.LineUp(true); }},
      {"ctrl_home", 0.5, 3, [](TObjectPage& p, int) {
         int key = VK_HOME;
         p.KeyDown(key, ssCtrl);
       }},
      {"ctrl_end", 0.5, 3, [](TObjectPage& p, int) {
         int key = VK_END;
         p.KeyDown(key, ssCtrl);
       }},
      {"invalidate", 0.5, 3, [](TObjectPage& p, int) { p.Invalidate(); }},
      {"bar_jump", 0.5, 3, [](TObjectPage& p, int size) { p.ScrollBarMoved(size / 4); }},
  };
  return moves;
}

int CallsOf(const Move& m, int size) {
  Bench b(size);
  b.ShowAt(static_cast<int>(m.at * size), m.row);
  m.run(b.page, size);
  return b.Calls();
}

void CallFigures() {
  velor::ui::headless::Headless ui;
  for (const Move& m : Moves()) {
    const int big = CallsOf(m, 1000000);
    const int small = CallsOf(m, 100);
    velor::bench::Figure(("ui.objpage.calls." + std::string(m.name)).c_str(),
                         static_cast<double>(big) / small);
    velor::bench::Figure(("ui.objpage.calls_bound." + std::string(m.name)).c_str(),
                         static_cast<double>(std::max(big, small)) / (2 * kRows + 5));
  }
}

// A seeded walk of keys, clicks and bar moves.
template <class Step>
void Walk(TObjectPage& page, int size, int steps, Step after_step) {
  std::mt19937 random(7);
  static const int kKeys[] = {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_END, VK_HOME};
  for (int i = 0; i < steps; ++i) {
    const unsigned r = random();
    switch (r % 4) {
      case 0:
      case 1: {
        int key = kKeys[(r >> 4) % 6];
        page.KeyDown(key, (r >> 8) % 8 == 0 ? TShiftState{ssCtrl} : TShiftState{0});
        break;
      }
      case 2: {
        const int y = static_cast<int>((r >> 4) % (kRows * 20));
        page.MouseDown(TMouseButton::mbLeft, ssLeft, 10, y);
        page.MouseUp(TMouseButton::mbLeft, 0, 10, y);
        break;
      }
      case 3:
        page.ScrollBarMoved(static_cast<int>((r >> 4) % static_cast<unsigned>(size)));
        break;
    }
    after_step();
  }
}

void WalkFigures() {
  velor::ui::headless::Headless ui;
  double ms[2];
  const int sizes[2] = {1000000, 100};
  for (int k = 0; k < 2; ++k) {
    Bench b(sizes[k]);
    ms[k] = velor::bench::BestMs(5, [&] { Walk(b.page, sizes[k], 20000, [] {}); });
  }
  velor::bench::Figure("ui.objpage.move_time.1e6_vs_1e2", ms[0] / ms[1]);

  Bench b(1000000);
  int excess = 0;
  Walk(b.page, 1000000, 20000, [&] {
    excess = std::max(excess, b.source.LiveItems() - b.page.VisibleCount());
  });
  velor::bench::Figure("ui.objpage.live_excess", excess);
}

void PrintFigure() {
  velor::ui::headless::Headless ui;
  ui.TestPrinter().Configure("Bench", 100, {800, 1100});
  double ms[2];
  const int sizes[2] = {2000, 20000};
  for (int k = 0; k < 2; ++k) {
    Bench b(sizes[k]);
    ms[k] = velor::bench::BestMs(3, [&] {
      auto& printer = ui.TestPrinter();
      printer.BeginDoc();
      b.page.PrintAll(printer);
      printer.EndDoc();
    });
  }
  velor::bench::Figure("ui.objpage.print_all.10x", ms[1] / ms[0]);
}

void PaintFigure() {
  velor::ui::qt::QtPlatform platform;
  const QSize size(400, kRows * 20);
  const velor::ui::Font font{"Arial", 10, 0, velor::ui::clWindowText};
  QImage image(size, QImage::Format_RGB32);

  FakeSource source(1000);
  ObjectPageWidget widget;
  widget.Page().SetFont(font);
  widget.Page().SetSource(&source);
  widget.resize(size);
  widget.Page().SetShowing(true);
  widget.Page().SetActive(true);

  QStringList texts;
  for (int i = 0; i < widget.Page().VisibleCount(); ++i)
    texts << QString::fromStdString(velor::navi::testing::PaintedText(
        widget.Page().Row(i).Item->Position(), i, 0));
  QStringListModel model(texts);
  QListView list;
  list.setModel(&model);
  list.setFont(velor::ui::qt::ToQFont(font, 96));
  list.resize(size);

  constexpr int kFrames = 200;
  const double page_ms = velor::bench::BestMs(5, [&] {
    for (int i = 0; i < kFrames; ++i) widget.render(&image);
  });
  const double list_ms = velor::bench::BestMs(5, [&] {
    for (int i = 0; i < kFrames; ++i) list.render(&image);
  });
  velor::bench::Figure("ui.objpage.paint.vs_qlistview", page_ms / list_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  CallFigures();
  WalkFigures();
  PrintFigure();
  PaintFigure();
  return 0;
}
