#include "tariffgen/tariffgen.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tariffsrc/model.h"

namespace velor::tariffgen {
namespace {

using tariffsrc::Table;

TEST(Generator, SameSeedSameTextOtherSeedOtherText) {
  Options a{7, 2000}, b{8, 2000};
  std::string first = GenerateSource(a);
  EXPECT_EQ(first, GenerateSource(a));
  EXPECT_NE(first, GenerateSource(b));
}

// A sixth of the full size keeps the test short; the benchmarks take 20000.
TEST(Generator, SourceLoadsWithRealShape) {
  Options o{1, 6000};
  std::string text = GenerateSource(o);
  // Written into the build tree, as the builder and benchmarks take it.
  std::ofstream(std::string(VELOR_GEN_DIR) + "/synthetic-6000.json", std::ios::binary) << text;
  tariffsrc::TariffModel m = tariffsrc::LoadSourceText(text, "synthetic.json");
  const auto& lines = m[Table::kFileI];
  EXPECT_GT(lines.size(), 5400u);
  EXPECT_LT(lines.size(), 6600u);
  // All 96 chapters (77 is reserved), each with its chapter note.
  int chapters = 0, deep = 0;
  for (const auto& r : lines) {
    if (r.head.substr(2, 9) == std::string(9, ' ')) ++chapters;
    if (r.body.rfind("- - - ", 0) == 0) ++deep;
  }
  EXPECT_EQ(chapters, 96);
  EXPECT_GT(deep, 300);  // ten-digit codes under eight-digit ones
  EXPECT_EQ(m[Table::kFileD].size(), m[Table::kCFileD].size());
  // "DEMAS" in a large share of lines, a long tail of rare words.
  std::size_t demas = 0, rare = 0;
  for (const auto& r : m[Table::kFileS]) {
    if (r.head == "DEMAS       ") demas += r.body.size() / 3;
    if (r.body.size() == 3) ++rare;
  }
  EXPECT_GT(demas, lines.size() / 6);
  EXPECT_GT(rare, 500u);
}

}  // namespace
}  // namespace velor::tariffgen
