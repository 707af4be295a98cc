// navi32's start-up: from exec to the main window's first show, offscreen,
// on the sample and on the generator's full-size tariff, and against a bare
// Qt program that shows one empty window. Medians of repeated runs.
//   ui.startup.x11.vs_bare_qt  the process's CPU time from exec to the main
//       window's first paint (mapped by the server) on an Xvfb of the
//       bench's own, on the full-size tariff, against a bare QMainWindow;
//       both on one core, medians of alternating runs (goal: at most 1.5)
//   ui.startup.x11.menu_bar_vs_bare_qt  the same bare window with a menu
//       bar of one menu, against the bare window: what drawing any text
//       costs (the font database read, one font realised)
//   ui.startup.x11.vs_bare_qt_menu_bar  navi32 against that window
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_spawn.h"
#include "bench_scratch.h"
#include "bench_tariffs.h"
#include "navi32/tests/program_folder.h"
#include "tariffsrc/model.h"
#include "ui/qt/tests/xvfb_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Milliseconds from the spawn of `program` (run in `folder`) to the
// "first-show" it prints; -1 when it prints none.
double StartupMs(const fs::path& folder, const fs::path& program) {
  const fs::path out = folder / "out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string prog = program.string();
  char* argv[] = {prog.data(), nullptr};
  const std::int64_t start = NowNs();
  pid_t pid = 0;
  if (posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  std::string word;
  long long shown = 0;
  while (in >> word) {
    if (word == "first-show" && (in >> shown)) return static_cast<double>(shown - start) / 1e6;
  }
  return -1;
}

// The "first-paint-cpu" (ns) that `program` (run in `folder` with `arg`, and
// `env` added to the environment) prints, in ms; -1 when it prints none.
double FirstPaintCpuMs(const fs::path& folder, const fs::path& program, const char* arg,
                       const std::vector<std::string>& env) {
  const fs::path out = folder / "out.txt";
  std::vector<std::string> args = {program.string()};
  if (arg) args.emplace_back(arg);
  const pid_t pid = velor::bench::SpawnToFile(args, env, out.string());
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::string word;
  long long cpu = 0;
  while (in >> word) {
    if (word == "first-paint-cpu" && (in >> cpu)) return static_cast<double>(cpu) / 1e6;
  }
  return -1;
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The X11 figure: navi32 and the bare program take turns on the bench's own
// Xvfb, each pinned to the core this process runs on; the medians of their
// CPU times to the first paint. False when there is no Xvfb.
bool X11Startup(const fs::path& dir, const fs::path& navi, double& navi_ms, double& bare_ms,
                double& menu_ms) {
  using velor::ui::qt::test::StartXvfbServer;
  velor::ui::qt::test::XvfbServer server = StartXvfbServer(1600, 1000, 20000);
  if (server.pid == 0) {
    std::printf("# no X11 figure: %s\n", server.problem.c_str());
    return false;
  }
  // After the server's start, so that it keeps every core.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  std::ofstream(dir / "paint.script") << "wait MainForm\nmark-paint\nclose\n";
  const std::vector<std::string> env = {"DISPLAY=" + server.display, "QT_QPA_PLATFORM=xcb",
                                        "NAVI32_SCRIPT=" + (dir / "paint.script").string()};
  const int kRuns = 21;
  std::vector<double> ours, theirs, menus;
  FirstPaintCpuMs(navi.parent_path(), navi, nullptr, env);  // warms the OS cache
  FirstPaintCpuMs(dir, BARE_QT, "main-window", env);
  FirstPaintCpuMs(dir, BARE_QT, "main-window-menu", env);
  for (int i = 0; i < kRuns; ++i) {
    ours.push_back(FirstPaintCpuMs(navi.parent_path(), navi, nullptr, env));
    theirs.push_back(FirstPaintCpuMs(dir, BARE_QT, "main-window", env));
    menus.push_back(FirstPaintCpuMs(dir, BARE_QT, "main-window-menu", env));
  }
  velor::ui::qt::test::StopXvfbServer(server);
  navi_ms = MedianOf(ours);
  bare_ms = MedianOf(theirs);
  menu_ms = MedianOf(menus);
  return navi_ms > 0 && bare_ms > 0 && menu_ms > 0;
}

double Median(const fs::path& folder, const fs::path& program, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) ms.push_back(StartupMs(folder, program));
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A program folder: navi32_scripted and its libraries linked in, NAVI.INI
// naming `data`.
fs::path ProgramFolder(const fs::path& root, const std::string& name, const fs::path& data) {
  fs::path folder = root / name;
  fs::create_directories(folder);
  velor::navi::test::PlaceProgram(NAVI32_SCRIPTED, folder);
  // No news at start: the figures are of the start-up alone.
  std::ofstream(folder / "NAVI.INI") << "[DBVelor]\nPath=" << data.string()
                                     << "/\nShowNews=0\nForceNews=0\n";
  return folder / "navi32_scripted";
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path dir = velor::bench::ScratchDir("bench_ui_startup");
  velor::bench::BuildSampleAndFullTariffs(dir, VELOR_SAMPLE_SOURCE);
  std::ofstream(dir / "mark.script") << "wait MainForm\nmark\nclose\n";
  setenv("NAVI32_SCRIPT", (dir / "mark.script").c_str(), 1);

  const fs::path sample = ProgramFolder(dir, "run-sample", dir / "sample");
  const fs::path big = ProgramFolder(dir, "run-full", dir / "full");
  const int kRuns = 7;
  Median(sample.parent_path(), sample, 2);  // warms the OS cache
  const double sample_ms = Median(sample.parent_path(), sample, kRuns);
  const double full_ms = Median(big.parent_path(), big, kRuns);
  const double bare_ms = Median(dir, BARE_QT, kRuns);
  std::printf("first show: sample %.1f ms, full %.1f ms, bare Qt %.1f ms\n", sample_ms, full_ms,
              bare_ms);
  velor::bench::Figure("ui.startup.full_vs_sample", full_ms / sample_ms);
  velor::bench::Figure("ui.startup.vs_bare_qt", full_ms / bare_ms);
  velor::bench::Figure("ui.startup.first_window_ms", full_ms);
  double x11_ms = 0, x11_bare_ms = 0, x11_menu_ms = 0;
  if (X11Startup(dir, big, x11_ms, x11_bare_ms, x11_menu_ms)) {
    std::printf(
        "CPU to the first paint under X11: full %.1f ms, bare QMainWindow %.1f ms, "
        "with a one-menu menu bar %.1f ms\n",
        x11_ms, x11_bare_ms, x11_menu_ms);
    velor::bench::Figure("ui.startup.x11.vs_bare_qt", x11_ms / x11_bare_ms);
    velor::bench::Figure("ui.startup.x11.menu_bar_vs_bare_qt", x11_menu_ms / x11_bare_ms);
    velor::bench::Figure("ui.startup.x11.vs_bare_qt_menu_bar", x11_ms / x11_menu_ms);
  }
  fs::remove_all(dir);
  return 0;
}
