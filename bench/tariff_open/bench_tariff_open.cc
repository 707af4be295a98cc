// Opening the tariff database, as ratios within one run:
//   open_full_over_sample   OpenDatabase plus CloseDatabase of the
//                           generator's full-size directory against the
//                           sample's (budget: at most 1.5: opening reads
//                           headers and small lists, not contents)
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "bench_scratch.h"
#include "bench_tariffs.h"
#include "ui/headless/headless.h"

namespace {

namespace fs = std::filesystem;

double OpenCloseMs(const fs::path& dir) {
  const std::string path = dir.string() + "/";
  return velor::bench::BestMs(20, [&] {
    velor::tariff::OpenDatabase(path.c_str());
    velor::tariff::CloseDatabase();
  });
}

}  // namespace

int main() {
  velor::ui::headless::Headless ui;
  velor::tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_open");
  velor::bench::BuildSampleAndFullTariffs(dir, VELOR_SAMPLE_SOURCE);
  OpenCloseMs(dir / "sample");  // warms the OS cache for both
  OpenCloseMs(dir / "full");
  const double ms_sample = OpenCloseMs(dir / "sample");
  const double ms_full = OpenCloseMs(dir / "full");
  fs::remove_all(dir);
  velor::bench::Figure("open_full_over_sample", ms_full / ms_sample);
  return 0;
}
