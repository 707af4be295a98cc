// The news window offscreen. Figure: the window shown (made, the page built
// from the file, laid out to its end, closed) on a news file ten times the
// sample's over the same on the sample's (goal at most 12).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/qt/qt_platform.h"
#include "windows/qt/news_form.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

double ShowMs(const std::string& file) {
  return velor::bench::BestMs(5, [&] {
    velor::navi::qt::Tfnoticias news;
    QTimer::singleShot(0, &news, [&news] {
      benchmark::DoNotOptimize(news.Viewer()->document()->size());
      news.close();
    });
    bool show = true;
    news.ShowNews(file, show, true);
  });
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  const auto dir = velor::bench::ScratchDir("bench_ui_news");
  velor::foundation::SetIniFileName((dir / "NAVI.INI").string());

  std::ifstream in(VELOR_NEWS_SOURCE, std::ios::binary);
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The shipment's news is in code page 850, as the builder writes it.
  const std::string oem = velor::codepage::FromUtf8(velor::codepage::Page::Cp850, utf8);
  std::string large;
  for (int i = 0; i < 10; ++i) large += oem;
  const std::string small_file = (dir / "small.new").string();
  const std::string large_file = (dir / "large.new").string();
  WriteFile(small_file, oem);
  WriteFile(large_file, large);

  ShowMs(small_file);  // warm-up: fonts and styles
  const double small_ms = ShowMs(small_file);
  const double large_ms = ShowMs(large_file);
  velor::bench::Figure("ui.news.show.scale10", large_ms / small_ms);
  velor::foundation::SetIniFileName("");
  std::filesystem::remove_all(dir);
  std::filesystem::remove(velor::foundation::DefaultIniFileName());
  return 0;
}
