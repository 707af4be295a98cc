// The order of a duty entry over the sample's FILE-M and countries.
#include "ui/windows/orden_der.h"

#include <gtest/gtest.h>

#include <string>

#include "tariff/countries.h"
#include "tariff/dutyentries.h"
#include "ui/windows/tests/windows_fixture.h"

namespace velor::navi {
namespace {

using test::SampleWindows;

using OrdenDer = SampleWindows;

// Each case finds one entry by its shown text, loads it into a fresh TOrdenDer and checks the
// return value. Only when an order is expected does it go on to compare the current order's
// number, country and journal.
TEST_F(OrdenDer, LoadFindsTheRecordThatAppliesToTheEntry) {
  struct Case {
    const char* name;
    const char* code;
    const char* entry;     // shown text in group TER
    const char* order;     // "" when Load finds none
    const char* country;   // the record's country field
    const char* journal3;  // its third journal reference
  } cases[] = {
      {"kind 2: the record of its first country (CA sorts first)", "0201300010", "K1CA, US", "09.4450", "CA",
       "R/CE 2025101"},
      {"kind 2: a TER country takes the group record", "7304190000", "K1US", "09.0781", "*T",
       "R/CE 2025311"},
      {"kind 2: the country's own record", "7304190000", "P1US", "09.3131", "US", "R/CE <&>\"267"},
      {"no note numbers: no order", "7304190000", "S1CA", "", "", ""},
      {"no note numbers: no order (kind 3)", "2208701000", "K", "", "", ""},
      {"kind 1 without an order", "2208701000", "JP, KR", "", "", ""},
  };
  for (const Case& c : cases) {
    tariff::TVaskOrig& group = Group(c.code, 4);
    const tariff::TVaskDer* entry = Entry(group, c.entry);
    // The entry must exist before Load is judged: Load returns false for null, so a misspelt entry
    // would otherwise pass in the cases that expect no order.
    ASSERT_NE(entry, nullptr) << c.name;
    TOrdenDer orden;
    EXPECT_EQ(orden.Load(entry), *c.order != 0) << c.name;
    if (!*c.order) continue;
    TOrderData data;
    orden.CurrentOrder(data);
    EXPECT_STREQ(data.block.order, c.order) << c.name;
    EXPECT_STREQ(data.block.country, c.country) << c.name;
    EXPECT_STREQ(data.block.ref[1].journal, c.journal3) << c.name;
  }
  EXPECT_FALSE(TOrdenDer().Load(nullptr));
}

TEST_F(OrdenDer, OrderForCountryWalksTheOrdersRecordsIgnoringCase) {
  tariff::TVaskOrig& group = Group("0201300010", 4);
  TOrdenDer orden;
  ASSERT_TRUE(orden.Load(Entry(group, "K1CA, US")));
  struct Case {
    const char* text;
    bool found;
  } cases[] = {
      {"CA", true},   // the order's second record
      {"ca", true},   {"cAnada", true}, {"US", true},
      {"FR", false},  {"*T", false},    {"C", false},  // under two characters: nothing
      {"", false},
  };
  for (const Case& c : cases) {
    // One TOrdenDer serves all the cases, so each lookup also starts from whatever the one before
    // it left, a failed one included.
    EXPECT_EQ(orden.OrderForCountry(c.text), c.found) << c.text;
    if (!c.found) continue;
    TOrderData data;
    orden.CurrentOrder(data);
    // The expected country comes from the first two characters of the text, and whatever is not
    // "US" counts as "CA": "cAnada" gives "cA", hence "CA". A found case for a third country, or
    // for "us" in lower case, would need this line changed.
    EXPECT_EQ(std::string(data.block.country), std::string(c.text).substr(0, 2) == "US" ? "US" : "CA")
        << c.text;
  }
}

TEST_F(OrdenDer, CountryMatchesOnlyCountriesOfTheEntrysGroup) {
  tariff::TVaskOrig& group = Group("7304190000", 4);
  TOrdenDer orden;
  ASSERT_TRUE(orden.Load(Entry(group, "K1US")));  // order 09.0781: "*T" only
  struct Case {
    const char* sigla;
    bool matches;
  } cases[] = {
      {"US", true},   // TER: the group record
      {"ZA", true},   // TER among its groups
      {"FR", false},  // not of the entry's group
      {"BD", false},  // SPG-Pmd only
  };
  for (const Case& c : cases) {
    tariff::TDBPais country;
    ASSERT_TRUE(country.FindSigla(c.sigla)) << c.sigla;
    // Every country is tried against the same loaded entry, so the answers differ only through the
    // country's own groups.
    EXPECT_EQ(orden.CountryMatches(&country), c.matches) << c.sigla;
  }
  EXPECT_FALSE(orden.CountryMatches(nullptr));
}

}  // namespace
}  // namespace velor::navi
