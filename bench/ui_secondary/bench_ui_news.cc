// The news window offscreen. Figures: the window shown (made, the page built
// from the file, laid out to its end, closed) on a news file ten times the
// sample's over the same on the sample's (goal at most 12); and the whole
// program of the news, each in a process of its own (started, the news file
// read, the window shown and painted, closed): a news file at the largest
// size shown, made of "<p>x</p>" repeated, over the sample's news, in wall
// time and peak resident size (goal: within about 2 s and 300 MB on a quiet
// machine; the absolute figures are printed beside the ratios).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "bench_spawn.h"
#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "ui/qt/qt_platform.h"
#include "windows/news.h"
#include "windows/qt/news_form.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shows `news` in the window and closes it once its page is painted.
void ShowAndClose(const std::string& news) {
  velor::navi::qt::Tfnoticias window;
  QTimer::singleShot(0, &window, [&window] {
    benchmark::DoNotOptimize(window.grab());
    window.close();
  });
  bool show = true;
  window.ShowNews(news, show, true);
}

double ShowMs(const std::string& news) {
  return velor::bench::BestMs(5, [&] { ShowAndClose(news); });
}

// The child process: the news of the data folder `folder` as the program
// opens it. Exit 0 when the window was shown, 3 when a box came instead.
int OpenNewsOf(const std::string& folder) {
  bool shown = false;
  bool show_news = true;
  velor::navi::OpenNews(folder, show_news, [&](const std::string& news) {
    ShowAndClose(news);
    shown = true;
  });
  return shown ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  const bool child = argc == 4 && std::strcmp(argv[1], "--open") == 0;
  const auto dir = child ? fs::path(argv[3]) : velor::bench::ScratchDir("bench_ui_news");
  velor::foundation::SetIniFileName((dir / "NAVI.INI").string());
  if (child) return OpenNewsOf(argv[2]);

  std::ifstream in(VELOR_NEWS_SOURCE, std::ios::binary);
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The shipment's news is in code page 850, as the builder writes it.
  const std::string oem = velor::codepage::FromUtf8(velor::codepage::Page::Cp850, utf8);
  std::string large;
  for (int i = 0; i < 10; ++i) large += oem;

  ShowMs(oem);  // warm-up: fonts and styles
  const double small_ms = ShowMs(oem);
  const double large_ms = ShowMs(large);
  velor::bench::Figure("ui.news.show.scale10", large_ms / small_ms);

  // Two data folders: the sample's news, and news at the limit.
  std::string at_limit;
  at_limit.reserve(velor::navi::kMaxNewsFileSize);
  while (at_limit.size() + 8 <= velor::navi::kMaxNewsFileSize) at_limit += "<p>x</p>";
  at_limit.resize(velor::navi::kMaxNewsFileSize, ' ');
  const struct {
    const char* name;
    const std::string& news;
  } folders[] = {{"sample", oem}, {"limit", at_limit}};
  velor::bench::ProgramRun runs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path folder = dir / folders[i].name;
    fs::create_directories(folder);
    WriteFile((folder / velor::navi::kNewsFileName).string(), folders[i].news);
    // The best of three runs, in time and in memory.
    for (int n = 0; n < 3; ++n) {
      const velor::bench::ProgramRun r = velor::bench::RunProgram(
          {fs::read_symlink("/proc/self/exe").string(), "--open", folder.string() + "/",
           (dir / folders[i].name).string()});
      if (r.exit != 0) {
        std::fprintf(stderr, "the news of %s was not shown (%d)\n", folders[i].name, r.exit);
        return 1;
      }
      if (n == 0 || r.ms < runs[i].ms) runs[i].ms = r.ms;
      if (n == 0 || r.rssKib < runs[i].rssKib) runs[i].rssKib = r.rssKib;
    }
  }
  velor::bench::Figure("ui.news.limit.ms", runs[1].ms);
  velor::bench::Figure("ui.news.limit.mb", runs[1].rssKib / 1024.0);
  velor::bench::Figure("ui.news.sample.ms", runs[0].ms);
  velor::bench::Figure("ui.news.sample.mb", runs[0].rssKib / 1024.0);
  velor::bench::Figure("ui.news.limit.time_ratio", runs[1].ms / runs[0].ms);
  velor::bench::Figure("ui.news.limit.memory_ratio",
                       static_cast<double>(runs[1].rssKib) / static_cast<double>(runs[0].rssKib));
  velor::foundation::SetIniFileName("");
  fs::remove_all(dir);
  fs::remove(velor::foundation::DefaultIniFileName());
  return 0;
}
