#include "tariffgen/tariffgen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tariffsrc/model.h"
#include "tariffsrc/text.h"

namespace velor::tariffgen {
namespace {

using tariffsrc::Table;

TEST(Generator, SameSeedSameTextOtherSeedOtherText) {
  Options a{7, 2000}, b{8, 2000};
  std::string first = GenerateSource(a);
  EXPECT_EQ(first, GenerateSource(a));
  EXPECT_NE(first, GenerateSource(b));
}

TEST(Generator, PlantedWordsLeaveTheRestAlone) {
  Options plain{3, 3000}, planted{3, 3000, true};
  tariffsrc::TariffModel a = tariffsrc::LoadSourceText(GenerateSource(plain), "plain.json");
  tariffsrc::TariffModel b = tariffsrc::LoadSourceText(GenerateSource(planted), "planted.json");
  ASSERT_EQ(a[Table::kFileI].size(), b[Table::kFileI].size());
  std::size_t lines = 0, changed = 0;
  for (std::size_t i = 0; i < a[Table::kFileI].size(); ++i) {
    const auto& x = a[Table::kFileI][i];
    const auto& y = b[Table::kFileI][i];
    EXPECT_EQ(x.head, y.head);
    // Only words appended to the text.
    std::string unplanted = y.body;
    for (const char* w : kPlantedWords)
      for (std::size_t at; (at = unplanted.find(std::string(" ") + w)) != std::string::npos;)
        unplanted.erase(at, std::strlen(w) + 1);
    EXPECT_EQ(unplanted, x.body);
    lines += x.head.compare(4, 7, "       ") != 0;
    changed += x.body != y.body;
  }
  std::size_t postings[4] = {};
  for (const auto& r : b[Table::kFileS])
    for (int w = 0; w < 4; ++w)
      if (r.head.rfind(tariffsrc::FoldWord(kPlantedWords[w]), 0) == 0)
        postings[w] += r.body.size() / 3;
  // About a half and a twentieth of the lines under the headings.
  for (int w : {0, 1}) EXPECT_NEAR(postings[w], lines / 2.0, lines / 10.0) << w;
  for (int w : {2, 3}) EXPECT_NEAR(postings[w], lines / 20.0, lines / 40.0) << w;
  EXPECT_GT(changed, lines / 2);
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
