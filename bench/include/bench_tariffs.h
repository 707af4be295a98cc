// The two tariffs the start-up and page benchmarks compare: the sample
// (VELOR_SAMPLE_SOURCE) and the generator's full-size tariff of 20,000 lines.
#pragma once

#include <filesystem>

#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "tariffsrc/model.h"

namespace velor::bench {

// Builds the sample into `dir`/sample and the full-size tariff into `dir`/full.
inline void BuildSampleAndFullTariffs(const std::filesystem::path& dir, const char* sample_source) {
  tariffbuild::BuildDirectory(tariffsrc::LoadSourceFile(sample_source), (dir / "sample").string());
  tariffgen::Options full;
  full.lines = 20000;
  tariffbuild::BuildDirectory(
      tariffsrc::LoadSourceText(tariffgen::GenerateSource(full), "generated"),
      (dir / "full").string());
}

}  // namespace velor::bench
