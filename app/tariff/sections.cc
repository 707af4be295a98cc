#include "tariff/sections.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/strtable.h"

namespace velor::tariff {
namespace {

constexpr int kSectionCount = 21;
constexpr int kFirstSectionString = 18000;
constexpr int kFirstChapters[kSectionCount] = {1,  6,  15, 16, 25, 28, 39, 41, 44, 47, 50,
                                               64, 68, 71, 72, 84, 86, 90, 93, 94, 97};

// Two parallel lists: the chapters, kept sorted, and the title at the same
// index.
struct SectionTitles {
  std::vector<int> chapters;
  std::vector<std::string> titles;
};
SectionTitles sections;

}  // namespace

void LoadSectionTitles() {
  FreeSectionTitles();
  std::vector<std::pair<int, std::string>> rows;
  for (int i = 0; i < kSectionCount; ++i)
    rows.emplace_back(kFirstChapters[i], foundation::LoadStrStr(kFirstSectionString + i));
  // Sorting moves the titles with their chapters, so the index found in the
  // chapter list is the title's index.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [chapter, title] : rows) {
    sections.chapters.push_back(chapter);
    sections.titles.push_back(std::move(title));
  }
}

void FreeSectionTitles() {
  sections.chapters.clear();
  sections.titles.clear();
}

bool GetSectionTitle(int chapter, foundation::TString& text) {
  auto it = std::lower_bound(sections.chapters.begin(), sections.chapters.end(), chapter);
  if (it == sections.chapters.end() || *it != chapter) return false;
  text.SetStr(sections.titles[it - sections.chapters.begin()]);
  return true;
}

}  // namespace velor::tariff
