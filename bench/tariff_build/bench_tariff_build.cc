// Building a data directory, as ratios within one run:
//   build_20000_over_10000   the generator's 20,000-line tariff written (self-
//                            check, inserts, file check) against its
//                            10,000-line one (budget: at most 2.2: building
//                            is linear)
//   read_20000_over_10000    the same for reading the sources into the model
// Runs of the two sizes alternate, and the best of each counts, so a load
// that comes and goes on the machine touches both alike.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"

namespace {

namespace fs = std::filesystem;

struct Size {
  std::string source;
  velor::tariffsrc::TariffModel model;
  double read_ms = 1e300, build_ms = 1e300;
};

constexpr int kReadsPerRun = 3;

double Ms(const std::function<void()>& work) {
  return velor::bench::BestMs(1, work);
}

}  // namespace

int main() {
  velor::tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_build");
  Size sizes[2];
  for (int i = 0; i < 2; ++i) {
    velor::tariffgen::Options options;
    options.lines = i == 0 ? 10000 : 20000;
    sizes[i].source = velor::tariffgen::GenerateSource(options);
  }
  for (int run = 0; run < 3; ++run)
    for (Size& s : sizes) {
      // Reading is short, so it is timed more often. Each model read is freed
      // after the clock stops: the figure is the reading alone.
      for (int read = 0; read < kReadsPerRun; ++read) {
        velor::tariffsrc::TariffModel fresh;
        s.read_ms =
            std::min(s.read_ms,
                     Ms([&] { fresh = velor::tariffsrc::LoadSourceText(s.source, "generated"); }));
        if (read + 1 == kReadsPerRun) s.model = std::move(fresh);
      }
      s.build_ms = std::min(s.build_ms, Ms([&] {
                              velor::tariffbuild::BuildDirectory(s.model, (dir / "out").string());
                            }));
    }
  fs::remove_all(dir);
  velor::bench::Figure("build_20000_over_10000", sizes[1].build_ms / sizes[0].build_ms);
  velor::bench::Figure("read_20000_over_10000", sizes[1].read_ms / sizes[0].read_ms);
  return 0;
}
