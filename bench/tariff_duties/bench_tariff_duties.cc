// Reading duties in the Canary tariff (both records of every code) from the
// generator's full-size directory, as ratios within one run:
//   duties.walk.whole_over_half     a decoding walk of every FILE-D record
//                                   (mode 4, then 6) against the walk of
//                                   its first half (goal: at most 2.2: the
//                                   cost of a read does not grow with the
//                                   records read before it)
//   duties.walk.rss_whole_over_1k   resident size after the whole walk
//                                   against that after its first 1,000
//                                   reads (goal: at most 1.1: a read frees
//                                   what the one before built)
//   duties.decode.vs_parse          the TDBDer walk against an engine walk
//                                   of the same records plus ReadACode /
//                                   ReadACodeCAN of each (goal: at most 3)
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_figures.h"
#include "bench_resident.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "ui/headless/headless.h"
#include "vask32.h"

namespace {

namespace fs = std::filesystem;
using namespace velor;

using bench::ResidentKb;

// Decoding walk of the first `limit` records (all when negative); returns
// the records read. `at` runs after every read with the count so far.
template <typename At>
int Walk(tariff::TDBDer& der, int limit, At at) {
  int read = 0;
  for (bool ok = der.ReadRecord(dblayer::kModeFirst); ok && read != limit;
       ok = der.ReadRecord(dblayer::kModeNext))
    at(++read);
  return read;
}

// The same records read by the engine alone, each parsed by vask32 with its
// Canary record.
int ParseWalk(int limit, ACode* ac) {
  dblayer::TDBVarRecord duty;
  duty.SetDB(tariff::DutyTable());
  duty.ShowErrors = false;
  tariff::TDBDerCan canary;
  canary.ShowErrors = false;
  duty.DB()->SelectKey(1);
  int read = 0;
  for (bool ok = duty.ReadRecord(dblayer::kModeFirst); ok && read != limit;
       ok = duty.ReadRecord(dblayer::kModeNext)) {
    ++read;
    const char* text = reinterpret_cast<const char*>(duty.Data());
    ReadACode(text, ac, 1, 7);
    tariff::TCodeKey key;
    std::memcpy(key, text, tariff::CodeKeyLen());
    if (canary.FindKey(key)) ReadACodeCAN(reinterpret_cast<const char*>(canary.Data()), ac);
  }
  return read;
}

}  // namespace

int main() {
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_duties");
  tariffgen::Options full;
  full.lines = 20000;
  tariffbuild::BuildDirectory(
      tariffsrc::LoadSourceText(tariffgen::GenerateSource(full), "generated"),
      (dir / "full").string());
  tariff::OpenDatabase(((dir / "full").string() + "/").c_str());
  tariff::SetCanaryMode(true);
  tariff::TDBDer::SetShowErrors(false);
  tariff::TCustomDesc::SetShowErrors(false);

  // Resident size: a first walk, measured after 1,000 reads and at its end.
  long rss_1k = 0;
  int total = 0;
  {
    tariff::TDBDer der;
    total = Walk(der, -1, [&](int n) {
      if (n == 1000) rss_1k = ResidentKb();
    });
  }
  const long rss_whole = ResidentKb();

  // The three walks take turns, so a busy machine slows them alike; each
  // figure is the best of its turns.
  const int half = total / 2;
  ACode* ac = ACodeAlloc(0);
  double whole_ms = 1e300, half_ms = 1e300, parse_ms = 1e300;
  for (int turn = 0; turn < 7; ++turn) {
    whole_ms = std::min(whole_ms, bench::BestMs(1, [&] {
                          tariff::TDBDer der;
                          Walk(der, -1, [](int) {});
                        }));
    half_ms = std::min(half_ms, bench::BestMs(1, [&] {
                         tariff::TDBDer der;
                         Walk(der, half, [](int) {});
                       }));
    parse_ms = std::min(parse_ms, bench::BestMs(1, [&] { ParseWalk(-1, ac); }));
  }
  ACodeFree(ac);

  tariff::CloseDatabase();
  fs::remove_all(dir);
  std::printf("records %d\n", total);
  bench::Figure("duties.walk.whole_over_half", whole_ms / half_ms);
  bench::Figure("duties.walk.rss_whole_over_1k", static_cast<double>(rss_whole) / rss_1k);
  bench::Figure("duties.decode.vs_parse", whole_ms / parse_ms);
  return 0;
}
