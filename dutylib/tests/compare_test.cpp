// CompareASum: each combining rule, padding by unit, levy weights, the
// 2^-52 tolerance, "," and ".", summand order and merged repeats.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "agr_internal.h"
#include "vask32.h"

namespace vask {
namespace {

// One summand in short form: kind 0 is a percentage, 1 a levy and 2 an amount per unit. The
// defaults let a percentage leave out unit and qualifier.
struct Spec {
  unsigned char kind;
  const char* number;
  char unit = 0;
  const char* qualifier = "";
};

ASum Make(std::initializer_list<Spec> specs) {
  ASum s{};
  for (const Spec& p : specs) {
    // The count serves as the next free index, so the summands keep the order in which they are
    // listed.
    ASummand& m = s.summand[s.count++];
    m.kind = p.kind;
    std::strcpy(m.number, p.number);
    m.unit = static_cast<unsigned char>(p.unit);
    std::strcpy(m.qualifier, p.qualifier);
  }
  return s;
}

Spec Pct(const char* n) {
  return {0, n};
}
Spec Amt(const char* n, char u) {
  return {2, n, u};
}
// A levy has no number; its code letter goes into the unit field.
Spec Levy(char c, const char* q = "") {
  return {1, "", c, q};
}

TEST(CompareASumTest, Table) {
  struct Case {
    const char* name;
    ASum a, b;
    // 1 means a is higher, -1 lower, 0 equal, and 2 that the parts point in different directions,
    // so neither sum is higher.
    int expected;
  };
  // A part missing on one side counts as 0: 10% against 5% + 2 per K is higher in percentage but 0
  // against 2 in K, hence 2. Levies with a qualifier weigh less, yet A(q) and A(r) together equal
  // one plain A.
  const Case cases[] = {
      {"empty sums are equal", Make({}), Make({}), 0},
      {"higher percentage", Make({Pct("10")}), Make({Pct("5")}), 1},
      {"lower percentage", Make({Pct("5")}), Make({Pct("10")}), -1},
      {"percentages add up", Make({Pct("5"), Pct("5")}), Make({Pct("10")}), 0},
      {"percentage higher, amount lower", Make({Pct("10")}), Make({Pct("5"), Amt("2", 'K')}), 2},
      {"extra zero amount is equal", Make({Pct("10"), Amt("0", 'K')}), Make({Pct("10")}), 0},
      {"summand order does not matter", Make({Amt("0", 'K'), Pct("10")}), Make({Pct("10")}), 0},
      {"missing unit padded with 0", Make({Amt("1", 'K')}), Make({Amt("1", 'L')}), 2},
      {"units compared by code", Make({Amt("2", 'K'), Amt("1", 'L')}),
       Make({Amt("1", 'L'), Amt("1", 'K')}), 1},
      {"same direction combines", Make({Pct("3"), Amt("2", 'K')}), Make({Pct("1"), Amt("1", 'K')}),
       1},
      {"equal then lower", Make({Pct("3"), Amt("1", 'K')}), Make({Pct("3"), Amt("2", 'K')}), -1},
      {"levy with qualifier weighs less", Make({Levy('A', "(q)")}), Make({Levy('A')}), -1},
      {"levy missing on one side", Make({Levy('A')}), Make({}), 1},
      {"levies against percentages", Make({Pct("1"), Levy('A')}), Make({Pct("2")}), 2},
      {"repeated unit merged", Make({Amt("1", 'K'), Amt("1", 'K')}), Make({Amt("2", 'K')}), 0},
      {"repeated levy merged", Make({Levy('A', "(q)"), Levy('A', "(r)")}), Make({Levy('A')}), 0},
      {"comma and point read alike", Make({Pct("12,5")}), Make({Pct("12.5")}), 0},
      {"decimals compare", Make({Pct("12,51")}), Make({Pct("12,5")}), 1},
      {"0,1+0,2 equals 0,3 within 2^-52", Make({Pct("0,1"), Pct("0,2")}), Make({Pct("0,3")}), 0},
      {"a 1e-8 difference counts", Make({Pct("0,00000001")}), Make({Pct("0")}), 1},
  };
  for (const Case& c : cases) {
    // The table is const, so the call gets copies it can modify.
    ASum a = c.a, b = c.b;
    EXPECT_EQ(CompareASum(&a, &b), c.expected) << c.name;
  }
}

TEST(CompareASumTest, NoLevyVariantIgnoresLevies) {
  ASum a = Make({Pct("5"), Levy('A')}), b = Make({Pct("5")});
  // Without levies 5% meets 5%. The full comparison below also sees the levy that only a has,
  // which makes a higher.
  EXPECT_EQ(CompareASumNoLevy(&a, &b), 0);
  EXPECT_EQ(CompareASum(&a, &b), 1);
}

}  // namespace
}  // namespace vask
