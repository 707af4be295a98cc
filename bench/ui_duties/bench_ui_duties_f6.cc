// The duties window offscreen on the generator's full-size tariff, as
// ratios within one run:
//   ui.duties.f6.2000_vs_1000   F6 (next record, shown and painted) through
//       2,000 codes against 1,000 from the same start; goal at most 2.2: a
//       step costs the same however many came before
//   ui.duties.rss.2000_vs_1000  resident size after the 2,000 steps against
//       that after 1,000; goal at most 1.05: a step frees what the one before
//       built
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_figures.h"
#include "bench_resident.h"
#include "bench_scratch.h"
#include "bench_tariffs.h"
#include "dblayer/record.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/qt/qt_platform.h"
#include "ui/windows/qt/derechos_form.h"

namespace {

namespace fs = std::filesystem;
using namespace velor;

using bench::ResidentKb;

// F6 `steps` times on the window, each shown and painted; milliseconds.
double Steps(navi::qt::TFDerechos& w, int steps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    QTest::keyClick(w.Paises(), Qt::Key_F6);
    QApplication::processEvents();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::qt::QtPlatform platform;
  const fs::path dir = velor::bench::ScratchDir("bench_ui_duties_f6");
  bench::BuildSampleAndFullTariffs(dir, VELOR_SAMPLE_SOURCE);
  tariff::OpenDatabase(((dir / "full").string() + "/").c_str());
  tariff::SetCanaryMode(false);
  tariff::TDBDer::SetShowErrors(false);  // no box at the tariff's end
  std::string first;
  {
    tariff::TDBDer der;
    der.ReadRecord(dblayer::kModeFirst);
    first.assign(der.Fields().CodeKey, tariff::kCodeKeySize);
  }
  double ms1000 = 0, ms2000 = 0;
  long rss1000 = 0, rss2000 = 0;
  {
    navi::qt::TFDerechos w;
    w.CurrentTextsCode = [&first] { return first; };
    navi::OriginTabs::Flags all;
    all.fill(true);
    w.Create(all, true);
    w.show();
    QApplication::processEvents();
    Steps(w, 200);  // warms the caches
    w.ShowCode(first);
    // Best of three from the same start for each length.
    ms1000 = ms2000 = 1e300;
    for (int run = 0; run < 3; ++run) {
      w.ShowCode(first);
      ms1000 = std::min(ms1000, Steps(w, 1000));
      rss1000 = ResidentKb();
      if (std::string(w.Logic().Record().Fields().CodeKey, tariff::kCodeKeySize) == first) {
        std::fprintf(stderr, "F6 did not move\n");
        return 1;
      }
      w.ShowCode(first);
      ms2000 = std::min(ms2000, Steps(w, 2000));
      rss2000 = ResidentKb();
    }
  }
  bench::Figure("ui.duties.f6.2000_vs_1000", ms2000 / ms1000);
  bench::Figure("ui.duties.rss.2000_vs_1000", static_cast<double>(rss2000) / rss1000);
  tariff::CloseDatabase();
  fs::remove_all(dir);
  return 0;
}
