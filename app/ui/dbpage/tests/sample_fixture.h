// The built sample tariff opened for the page-view tests, with the sample's
// texts in the table's REF order as the oracle of every walk.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/sections.h"
#include "tariff/tests/tariff_fixture.h"
#include "tariffsrc/model.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/dbpage/dbpage_source.h"

namespace velor::navi::testing {

// The sample's FILE-I keys (11 bytes) in REF order.
inline const std::vector<std::string>& SampleKeysInRefOrder() {
  static const std::vector<std::string> keys = [] {
    tariffsrc::TariffModel m = tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
    std::vector<std::pair<std::string, std::string>> lines;  // ref, key
    for (const tariffsrc::Record& r : m[tariffsrc::Table::kFileI])
      lines.emplace_back(r.head.substr(11, 3), r.head.substr(0, 11));
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.second);
    return out;
  }();
  return keys;
}

inline DescFactory TextsTable() {
  return [] { return std::make_unique<tariff::TDesc>(); };
}

inline std::string KeyOf(const TObjectPageItem& item) {
  return std::string(static_cast<const TDBPageItem&>(item).Desc().Key(), 11);
}

class SampleTariff : public tariff::TariffDatabase {
 protected:
  void SetUp() override {
    tariff::TariffDatabase::SetUp();
    tariff::OpenDatabase(tariff::DataDir("sample").c_str());
    tariff::LoadSectionTitles();  // as start-up does
  }
  void TearDown() override {
    tariff::FreeSectionTitles();
    tariff::TariffDatabase::TearDown();
  }
};

}  // namespace velor::navi::testing
