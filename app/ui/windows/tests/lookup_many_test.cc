// The country look-up over a generated variant of the sample with 1,234
// countries: the fill, the count with the thousands separator, the filter
// and the sort over a long list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "tariff/tests/tariff_fixture.h"
#include "ui/windows/country_lookup.h"
#include "ui/windows/tests/support/many_countries.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;

constexpr int kCountries = 1234;

class ManyCountries : public tariff::TariffDatabase {
 protected:
  static void SetUpTestSuite() {
    dir_ = (fs::path(::testing::TempDir()) / "lookup_many_countries").string();
    test::BuildManyCountries(VELOR_SAMPLE_SOURCE, kCountries, dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    TariffDatabase::SetUp();
    tariff::OpenDatabase((dir_ + "/").c_str());
    separator_ = foundation::ThousandSeparator();
    foundation::SetThousandSeparator('.');  // es-ES
  }
  void TearDown() override {
    foundation::SetThousandSeparator(separator_);
    TariffDatabase::TearDown();
  }
  static inline std::string dir_;
  char separator_ = ',';
};

TEST_F(ManyCountries, FillCountFilterAndSortOverALongList) {
  CountryLookup lookup;
  lookup.FillList(CountryLookup::kSortName);
  ASSERT_EQ(lookup.Rows().size(), static_cast<std::size_t>(kCountries));
  EXPECT_EQ(lookup.StatusText(), std::string(codepage::Ansi("Países mostrados: 1.234")));
  // Read in name order.
  EXPECT_TRUE(std::is_sorted(lookup.Rows().begin(), lookup.Rows().end(),
                             [](const CountryLookup::Row& a, const CountryLookup::Row& b) {
                               return FoldAccents(a.text.name) < FoldAccents(b.text.name);
                             }));

  // An origin keeps only its countries: fewer rows, all of the group.
  lookup.SetOriginIndex(5);  // TERCEROS
  lookup.FillList(CountryLookup::kSortName);
  EXPECT_GT(lookup.Rows().size(), 100u);
  EXPECT_LT(lookup.Rows().size(), static_cast<std::size_t>(kCountries));
  for (const auto& row : lookup.Rows()) ASSERT_TRUE(row.country->HasOrig('T')) << row.text.name;
  lookup.SetOriginIndex(0);
  lookup.FillList(CountryLookup::kSortName);

  // The typed filter finds a row far down and refuses a character past it.
  lookup.SetFilter("Pais generado 1199x");
  EXPECT_TRUE(lookup.TextChanged());
  EXPECT_EQ(lookup.Filter(), "Pais generado 1199");
  ASSERT_NE(lookup.SelectedCountry(), nullptr);
  EXPECT_EQ(lookup.SelectedCountry()->Name(), "Pais generado 1199");
  EXPECT_TRUE(lookup.OkEnabled());

  // Sorting by code keeps the selection on the same country.
  lookup.SortBySection(2);
  EXPECT_TRUE(std::is_sorted(lookup.Rows().begin(), lookup.Rows().end(),
                             [](const CountryLookup::Row& a, const CountryLookup::Row& b) {
                               return a.sort_text < b.sort_text;
                             }));
  ASSERT_NE(lookup.SelectedCountry(), nullptr);
  EXPECT_EQ(lookup.SelectedCountry()->Name(), "Pais generado 1199");
}

}  // namespace
}  // namespace velor::navi
