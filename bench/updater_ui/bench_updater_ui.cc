// The updater's windows against a loopback download (offscreen): a 200 MB
// update downloaded and installed with "-ui+" against the same run with
// "-ui-", and the GUI queue's peak length for 200 MB against 20 MB.
//   updater.ui.download_vs_silent       (goal <= 1.2)
//   updater.ui.queue_peak_200mb_vs_20mb (goal <= 1.5)
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <random>
#include <string>

#include "bench_figures.h"
#include "exchange.h"
#include "init.h"
#include "run.h"
#include "server.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/qt_platform.h"
#include "zipwriter.h"

namespace {

using namespace velor::updater;
namespace fs = std::filesystem;

std::string Noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint32_t v = gen();
    for (std::size_t k = 0; k < 4 && i + k < n; ++k) s[i + k] = static_cast<char>(v >> (8 * k));
  }
  return s;
}

// A stored archive of `files` files of 20 MB each.
std::string Archive(int files) {
  std::vector<velor::updtest::ZipEntry> entries;
  for (int i = 0; i < files; ++i)
    entries.push_back({.name = "datos/parte" + std::to_string(i) + ".dat",
                       .data = Noise(20u << 20, static_cast<unsigned>(i)),
                       .deflate = false});
  return velor::updtest::MakeZip(entries);
}

struct Outcome {
  double ms = 0;
  std::size_t peak = 0;
};

// One run of the program's road with windows (`ui` "-ui+") or without
// ("-ui-"), against a fresh root; the report box is answered by Enter.
Outcome RunOnce(const std::string& zip, const std::string& ui_switch, const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  velor::updtest::Server server;
  server.Push(velor::updtest::StatusReply(-202, {"VELORUPDATERMODULE: 1|1|9|0|20240315|Tablas"}));
  server.Push(velor::updtest::StatusReply(-202, {}, zip));
  server.Push(velor::updtest::StatusReply(-201));
  gui::QtHost host;
  gui::XWindowUi ui(&host);
  host.SetOwner(&ui);
  ServerPhases phases;
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      QWidget* f = box->focusWidget();
      QTest::keyClick(f ? f : box, Qt::Key_Return);
    }
  });
  user.start();
  InitSetup setup;
  setup.defaultUrl = server.Url();
  setup.ui = &ui;
  setup.phases = &phases;
  Outcome out;
  out.ms = velor::bench::BestMs(1, [&] {
    XUpdRun(ArgsFromVector({"-root:" + dir + "/", "-url:" + server.Url(), "-ver:@1|1|8|30|",
                            "-auto", ui_switch}),
            setup);
  });
  out.peak = ui.Channel().Peak();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  std::string dir = (fs::temp_directory_path() / "velor-updui-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const std::string big = Archive(10), small = Archive(1);
  double windowed = 1e300, silent = 1e300;
  std::size_t peak_big = 0, peak_small = 0;
  for (int round = 0; round < 3; ++round) {
    Outcome w = RunOnce(big, "-ui+", dir + "/root");
    windowed = std::min(windowed, w.ms);
    peak_big = std::max(peak_big, w.peak);
    silent = std::min(silent, RunOnce(big, "-ui-", dir + "/root").ms);
    peak_small = std::max(peak_small, RunOnce(small, "-ui+", dir + "/root").peak);
  }
  fs::remove_all(dir);
  velor::bench::Figure("updater.ui.download_vs_silent", windowed / silent);
  velor::bench::Figure("updater.ui.queue_peak_200mb_vs_20mb",
                       static_cast<double>(peak_big) / static_cast<double>(std::max<std::size_t>(peak_small, 1)));
  return 0;
}
