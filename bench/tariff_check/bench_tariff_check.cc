// The database check, the read walk and the Transfer composer over the
// generator's full-size tariff (20,000 lines) against its half-size one
// (10,000 lines, the same seed), as ratios within one run:
//   check.full_over_half       CheckDatabase, Canary mode, extended codes
//                              (goal: at most 2.2)
//   check.rss_full_over_half   resident size after the full check against
//                              that after the half one (goal: at most 1.1)
//   walk.full_over_half        WalkDatabase with duties (goal: at most 2.2)
//   export.compose.full_over_half
//                              the record of every entry of every code
//                              (goal: at most 2.2)
// A fault of the check or a refused record fails the run.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_figures.h"
#include "bench_resident.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dbcheck.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/transferfile.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "ui/headless/headless.h"

namespace {

namespace fs = std::filesystem;

// The best of several runs: the machine is shared.
constexpr int kRuns = 9;
using namespace velor;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_tariff_check: %s\n", why.c_str());
  std::exit(1);
}

using bench::ResidentKb;

class Run {
 public:
  explicit Run(ui::headless::Headless& ui) : ui_(ui) {}
  void Open(const fs::path& dir) {
    tariff::CloseDatabase();
    tariff::OpenDatabase((dir.string() + "/").c_str());
    tariff::SetCanaryMode(true);
    tariff::TDBDer::SetShowErrors(false);
  }
  // Every box is answered; a fault's box ends the run.
  void Boxes() {
    for (std::size_t i = seen_; i < ui_.Dialogs().size(); ++i) {
      const auto& d = ui_.Dialogs()[i];
      if (d.caption == "Errores" || d.text.rfind("Elapsed time: ", 0) != 0)
        Fail("a box during the run: " + d.caption + ": " + d.text);
    }
    seen_ = ui_.Dialogs().size();
    for (int i = 0; i < 8; ++i) ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
  }
  double Check() {
    tariff::TCodeKey key;
    tariff::PadCodeKey("01", 2, key);
    std::string stop;
    const double ms = bench::BestMs(kRuns, [&] {
      Boxes();
      tariff::CheckDatabase(true, key, stop);
    });
    Boxes();
    return ms;
  }
  double Walk() {
    tariff::TCodeKey key;
    tariff::PadCodeKey("01", 2, key);
    return bench::BestMs(kRuns, [&] {
      Boxes();
      tariff::WalkDatabase(key, true);
      seen_ = ui_.Dialogs().size();  // the walk's end messages
    });
  }
  double Compose() {
    return bench::BestMs(kRuns, [&] {
      tariff::TDBDer der;
      tariff::TransferFormat format;
      format.canary = true;
      const tariff::TransferCountry country{"US", "400"};
      for (bool more = der.ReadRecord(dblayer::kModeFirst); more;
           more = der.ReadRecord(dblayer::kModeNext)) {
        tariff::TransferData data;
        if (!tariff::GatherTransferData(der.Decoded(), data)) Fail("unreadable texts");
        for (int g = 0; g < tariff::kOriginGroupCount; ++g) {
          for (const tariff::TVaskDerFull* entry : der.OrigGroup(g).All()) {
            std::string key = tariff::ComputePreferenceKey(entry->Der(), "US", true);
            if (key.empty()) key = "100";
            std::string record, refusal;
            if (!tariff::ComposeTransferRecord(*entry, key, country, data, format, record,
                                               refusal))
              Fail("refused: " + refusal);
          }
        }
      }
    });
  }

 private:
  ui::headless::Headless& ui_;
  std::size_t seen_ = 0;
};

}  // namespace

int main() {
  ui::headless::Headless ui;
  tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_check");
  for (int lines : {10000, 20000}) {
    tariffgen::Options options;
    options.lines = lines;
    tariffbuild::BuildDirectory(
        tariffsrc::LoadSourceText(tariffgen::GenerateSource(options), "generated"),
        (dir / std::to_string(lines)).string());
  }
  Run run(ui);
  run.Open(dir / "10000");
  const double check_half = run.Check();
  const long rss_half = ResidentKb();
  const double walk_half = run.Walk();
  const double compose_half = run.Compose();
  run.Open(dir / "20000");
  const double check_full = run.Check();
  const long rss_full = ResidentKb();
  const double walk_full = run.Walk();
  const double compose_full = run.Compose();
  tariff::CloseDatabase();
  fs::remove_all(dir);
  bench::Figure("check.full_over_half", check_full / check_half);
  bench::Figure("check.rss_full_over_half", static_cast<double>(rss_full) / rss_half);
  bench::Figure("walk.full_over_half", walk_full / walk_half);
  bench::Figure("export.compose.full_over_half", compose_full / compose_half);
  return 0;
}
