// The duty-text grammar: each production, the blanks it allows and where
// it refuses them.
#include <gtest/gtest.h>

#include "tariff/dutytextcheck.h"

namespace velor::tariff {
namespace {

TEST(DutyText, GrammarCases) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      // The texts that stand alone.
      {"", true},
      {"--", true},
      {"Exento", true},
      {"  Exento ", true},
      {"exento", false},
      {"12", true},
      {"12,5", true},
      {"12,", false},
      {",5", false},
      {"12 , 5", false},
      // Percentages.
      {"5%", true},
      {" 5 % ", true},
      {"5%%", false},
      // Amounts: the unit right after "Eur.", ended by the end or "+".
      {"2,5 Eur.kg", true},
      {"2,5 EUR.kg", true},
      {"2,5 eur.hl", true},
      {"2,5 Eur. kg", false},
      {"2,5 Eur.", false},
      {"2,5 Eur.kg x", false},
      {"Eur.kg", false},
      // Percentage plus amount sum or keyword.
      {"5 % + 2,5 Eur.kg", true},
      {"5%+2,5Eur.kg", true},
      {"5 % + 2,5 Eur.kg + 1 Eur.hl", true},
      {"5 % + 2,5 Eur.kg + 1 Eur.hl + EA", true},
      {"5 % + EA", true},
      {"5 % + EA (R)", true},
      {"5 % + EA(r)", true},
      {"5 % + EA (R) x", false},
      {"5 % + ea", false},
      {"5 % + E", true},
      {"5 % + daa", true},
      {"5 % + DAA", false},
      {"5 % + ACA", true},
      {"5 % + AGR", true},
      {"5 % + DSA", true},
      {"5 % + d2a", true},
      {"5 % + dah", true},
      {"5 % +", false},
      {"5 % 3", false},
      // Amount sums.
      {"2,5 Eur.kg + EA", true},
      {"2,5 Eur.kg +", true},
      {"2,5 Eur.kg + 1 Eur.hl", true},
      {"2,5 Eur.kg + 1 Eur.hl + AGR", true},
      {"2,5 Eur.kg + 1 Eur.hl + 3 Eur.kg", false},
      {"2,5 Eur.kg + 5 %", false},
      // A keyword alone is no duty.
      {"EA", false},
      {"E", false},
      {"+", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDutyText(c.text), c.valid) << '"' << c.text << '"';
}

TEST(DutyText, ReadsNoFurtherThanItsLength) {
  // Exact-size buffers: the text is not terminated where it ends.
  const std::string full = "5 % + 2,5 Eur.kgXYZ";
  EXPECT_TRUE(IsValidDutyText(std::string_view(full).substr(0, 16)));
  EXPECT_FALSE(IsValidDutyText(std::string_view(full).substr(0, 14)));
}

}  // namespace
}  // namespace velor::tariff
