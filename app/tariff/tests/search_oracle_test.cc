// The word search against a brute-force search over the displayed texts,
// for random queries made of the sample's own words.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/search.h"
#include "tariff/tests/sample_index.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::tariff {
namespace {

TEST_F(TariffDatabase, WordSearchEqualsABruteForceSearch) {
  OpenDatabase(DataDir("sample").c_str());
  // Not-found queries show their box; the boxes are not what this compares.
  ui_.SetFailureHandler([](const std::string&) {});
  const SampleIndex& index = SampleIndex::Get();
  const std::vector<std::string> vocabulary(index.vocabulary.begin(), index.vocabulary.end());
  ASSERT_GT(vocabulary.size(), 100u);
  std::vector<int> chapters = {0};
  for (const SampleIndex::Line& l : index.lines)
    if (l.chapter != chapters.back()) chapters.push_back(l.chapter);

  std::mt19937 rng(4105);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  int found = 0;
  for (int round = 0; round < 600; ++round) {
    const int words = 1 + round % 3;
    const bool folding = round % 2 == 0;
    const int chapter = round % 5 == 0 ? chapters[pick(rng) % chapters.size()] : 0;
    std::string query;
    for (int i = 0; i < words; ++i) {
      std::string w = vocabulary[pick(rng)];
      // With folding, a typed beginning of the word now and then.
      if (folding && round % 7 == 0 && w.size() > 3) w.resize(w.size() - 1);
      query += (i ? " " : "") + codepage::OemToAnsi(w);
    }
    SCOPED_TRACE(testing::Message() << query << " folding " << folding << " chapter " << chapter);
    TDBSearch search;
    search.SetChapter(chapter);
    search.SetPluralFolding(folding);
    const std::set<std::string> expected = index.Query(query, folding, chapter);
    EXPECT_EQ(search.NewSearch(query.c_str()), !expected.empty());
    std::set<std::string> hits;
    for (int i = 0; i < search.Count(); ++i) {
      const PostingItem p = search.Hits().At(i);
      hits.insert(std::string(reinterpret_cast<const char*>(p.data()), 3));
      if (i > 0) {
        EXPECT_LT(search.Hits().At(i - 1), p);
      }
    }
    EXPECT_EQ(hits, expected);
    found += !expected.empty();
  }
  // Enough of the queries find something for the comparison to mean much.
  EXPECT_GT(found, 150);
}

}  // namespace
}  // namespace velor::tariff
