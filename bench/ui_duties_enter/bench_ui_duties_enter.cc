// A code typed at the search prompt of navi32 and Enter pressed, to the
// duties window painted with that code, on an Xvfb of the bench's own and
// the generator's full-size tariff:
//   ui.duties.enter.first_over_repeat  the code whose first look is the
//       slowest (the window's first show included): its first look against
//       its second one (medians over fresh processes), the worse of the runs
//       with the texts window closed and open (goal: at most 1.5: a first
//       look costs no more than a later one)
// Each process looks at every code once and at every code again, on one
// core; the first look shows the duties window for the first time (every
// control painted once). The bench prints min, median and worst of the
// first and second looks of each run, that first show, and the figure
// without it.
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_spawn.h"
#include "bench_scratch.h"
#include "bench_tariffs.h"
#include "dblayer/record.h"
#include "navi32/tests/program_folder.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutytables.h"
#include "ui/headless/headless.h"
#include "ui/qt/tests/xvfb_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace velor;

struct Code {
  std::string digits;  // as typed
  std::string dotted;  // as the duties window's title shows it
};

// `count` codes with duties spread over the tariff, in a scrambled order.
std::vector<Code> SpreadCodes(const fs::path& data, std::size_t count) {
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  tariff::OpenDatabase((data.string() + "/").c_str());
  std::vector<Code> all;
  {
    dblayer::TDBVarRecord walk;
    walk.SetDB(tariff::DutyTable());
    walk.ShowErrors = false;
    walk.DB()->SelectKey(0);
    for (bool ok = walk.ReadRecord(dblayer::kModeFirst); ok;
         ok = walk.ReadRecord(dblayer::kModeNext)) {
      const char* key = reinterpret_cast<const char*>(walk.Data());
      if (!tariff::IsFullCodeKey(key)) continue;
      tariff::TDottedCode dotted;
      tariff::FormatCode(key, dotted);
      all.push_back({tariff::CodeKeyToStr(key), dotted});
    }
  }
  tariff::CloseDatabase();
  std::vector<Code> out;
  for (std::size_t i = 0; i < count && !all.empty(); ++i)
    out.push_back(all[(i * all.size()) / count + (i * 7) % std::max<std::size_t>(1, all.size() / count)]);
  for (std::size_t i = 0; i < out.size(); ++i) std::swap(out[i], out[(i * 7919) % out.size()]);
  return out;
}

// One look: the code typed at the prompt, Enter, the duties window painted
// with it; printed as "painted <label> <us>".
std::string Look(const Code& c, const std::string& label) {
  return "keys MainForm F2\nwait Strings\ntype Strings " + c.digits +
         "\ntimed-keys Strings Return FDerechos " + c.dotted + "\npainted " + label + "\n";
}

// The script: the texts window opened first when asked; then every code
// looked at twice (all once, then all again) while the duties window stays
// open. The first look shows the window for the first time.
std::string Script(const std::vector<Code>& codes, bool texts_open) {
  std::string s = "wait MainForm\n";
  if (texts_open) s += "click btnPartidas\nwait FPartidas\n";
  for (int look = 1; look <= 2; ++look)
    for (const Code& c : codes) s += Look(c, std::to_string(look) + " " + c.digits);
  return s + "close\n";
}

// One process's looks: (look, code) -> microseconds. Empty when it failed.
std::map<std::pair<int, std::string>, double> RunOnce(const fs::path& program,
                                                      const std::vector<std::string>& env) {
  const fs::path out = program.parent_path() / "out.txt";
  const pid_t pid = velor::bench::SpawnToFile({program.string()}, env, out.string());
  std::map<std::pair<int, std::string>, double> looks;
  if (pid < 0) return looks;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, code;
    int look = 0;
    double us = 0;
    if (words >> word && word == "painted" && words >> look >> code >> us) looks[{look, code}] = us;
    else if (line.rfind("script:", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
  }
  return looks;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Summary(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  std::printf("#   %s: min %.1f, median %.1f, worst %.1f ms (%zu looks)\n", what, ms.front(),
              ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main() {
  const fs::path dir = bench::ScratchDir("bench_ui_duties_enter");
  bench::BuildSampleAndFullTariffs(dir, VELOR_SAMPLE_SOURCE);
  const std::vector<Code> codes = SpreadCodes(dir / "full", 24);
  velor::ui::qt::test::XvfbServer server = velor::ui::qt::test::StartXvfbServer(1600, 1000, 20000);
  if (server.pid == 0) {
    std::printf("# no figure: %s\n", server.problem.c_str());
    fs::remove_all(dir);
    return 0;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  const fs::path folder = dir / "run";
  fs::create_directories(folder);
  navi::test::PlaceProgram(NAVI32_SCRIPTED, folder);
  std::ofstream(folder / "NAVI.INI") << "[DBVelor]\nPath=" << (dir / "full").string()
                                     << "/\nShowNews=0\nForceNews=0\n";
  const int kRuns = 5;
  double figure = 0;
  for (bool texts_open : {false, true}) {
    const fs::path script = dir / (texts_open ? "open.script" : "closed.script");
    std::ofstream(script) << Script(codes, texts_open);
    const std::vector<std::string> env = {"DISPLAY=" + server.display, "QT_QPA_PLATFORM=xcb",
                                          "NAVI32_SCRIPT=" + script.string(),
                                          "NAVI32_STEP_TIMEOUT_MS=30000"};
    std::map<std::pair<int, std::string>, std::vector<double>> looks;
    std::vector<double> openings, firsts, seconds;
    for (int run = 0; run < kRuns; ++run) {
      // The texts window's place and code are the program's own settings:
      // every run starts from the same ones.
      std::ofstream(folder / "NAVI.INI") << "[DBVelor]\nPath=" << (dir / "full").string()
                                         << "/\nShowNews=0\nForceNews=0\n";
      for (const auto& [key, us] : RunOnce(folder / "navi32_scripted", env)) {
        looks[key].push_back(us / 1000);
        if (key.first == 1 && key.second == codes.front().digits) openings.push_back(us / 1000);
        (key.first == 1 ? firsts : seconds).push_back(us / 1000);
      }
    }
    std::printf("# texts window %s, %d runs of %zu codes:\n", texts_open ? "open" : "closed", kRuns,
                codes.size());
    Summary("the window's first show", openings);
    Summary("first looks", firsts);
    Summary("second looks", seconds);
    // The slowest first look among `from` on, and its ratio to its second.
    auto slowest_of = [&](std::size_t from, double& slowest, std::string& which) {
      double ratio = 0;
      slowest = -1;
      for (std::size_t i = from; i < codes.size(); ++i) {
        const double first = Median(looks[{1, codes[i].digits}]);
        const double second = Median(looks[{2, codes[i].digits}]);
        if (first > slowest && second > 0) {
          slowest = first;
          ratio = first / second;
          which = codes[i].digits;
        }
      }
      return ratio;
    };
    double slowest = -1, later_slowest = -1;
    std::string which, later_which;
    const double ratio = slowest_of(0, slowest, which);
    const double later_ratio = slowest_of(1, later_slowest, later_which);
    if (slowest < 0) {
      std::printf("# no looks were timed\n");
      velor::ui::qt::test::StopXvfbServer(server);
      fs::remove_all(dir);
      return 1;
    }
    std::printf("#   slowest first look: %s, %.1f ms, %.2f times its second\n", which.c_str(),
                slowest, ratio);
    std::printf("#   after the window's first show: %s, %.1f ms, %.2f times its second\n",
                later_which.c_str(), later_slowest, later_ratio);
    figure = std::max(figure, ratio);
  }
  velor::ui::qt::test::StopXvfbServer(server);
  bench::Figure("ui.duties.enter.first_over_repeat", figure);
  fs::remove_all(dir);
  return 0;
}
