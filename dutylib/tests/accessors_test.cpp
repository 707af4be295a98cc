// AgrGetClaveLiq's decision table and AgrMinName.
#include <gtest/gtest.h>

#include <string>

#include "vask_test_util.h"

namespace vask {
namespace {

using test::kHead;
// Lines: 0 T 10 | 1 C 3 | 2 SPG 5 | 3 SPG 10 | 4 E 5 | 5 M 5 with note 600 |
// 6 E 5 with order and note 1, an "&" entry of E | 7 T 20, its twin in T's "&".
const std::string kLines =
    "T00  10$C00  3$100  5$100  10$E00  5$M00 (600) 5$E00 <000001>(1) 5$T00 <000001>(1) 20";
const std::string kSections = "#C1#E4&A=6#M5#L-#T0&B=7#12#2-";

class ClaveLiqTest : public ::testing::Test {
 protected:
  void Parse(const std::string& key, const std::string& body) {
    std::string rec = test::MainRecord(body, key);
    ASSERT_EQ(ReadACode(rec.c_str(), ac_.get(), 0, 6), 0);
    ASSERT_EQ(test::CheckACode(ac_.get()), "");
  }
  std::string Key(int line, const char* country) {
    return AgrGetClaveLiq(ac_.get(), &ac_->line[line], 0, country);
  }
  test::ACodePtr ac_ = test::NewACode();
};

TEST_F(ClaveLiqTest, DecisionTable) {
  struct Case {
    const char* name;
    const char* key;  // record key: chapter 01 or 25
    int line;
    const char* country;
    const char* expected;
  };
  const Case cases[] = {
      {"C is 0 whatever its duty", "0101100000 ", 1, "", "0"},
      {"C is 0 for a named country", "0101100000 ", 1, "SM", "0"},
      {"T is 1", "0101100000 ", 0, "AD", "1"},
      {"SPG lower, no country", "0101100000 ", 2, "", "2"},
      {"SPG lower, NULL country", "0101100000 ", 2, nullptr, "2"},
      {"SPG lower, other country", "0101100000 ", 2, "FR", "2"},
      {"SPG equal", "0101100000 ", 3, "", "1"},
      {"EFTA lower", "0101100000 ", 4, "", "3"},
      {"SM lower", "0101100000 ", 4, "SM", "4"},
      {"SM lower for SPG too", "0101100000 ", 2, "SM", "4"},
      {"SM equal", "0101100000 ", 3, "SM", "1"},
      {"AD up to chapter 24", "0101100000 ", 4, "AD", "3"},
      {"AD above chapter 24", "2501100000 ", 4, "AD", "4"},
      {"AD equal", "2501100000 ", 3, "AD", "1"},
      {"TR without note 600", "0101100000 ", 4, "TR", "3"},
      {"TR with note 600", "0101100000 ", 5, "TR", "4"},
      {"note 600 only counts for TR", "0101100000 ", 5, "", "3"},
      {"& entry with a twin in T's & list", "0101100000 ", 6, "", "1"},
      {"& entry with a twin, country SM", "0101100000 ", 6, "SM", "1"},
  };
  for (const Case& c : cases) {
    Parse(c.key, kHead + kLines + kSections);
    EXPECT_EQ(Key(c.line, c.country), c.expected) << c.name;
  }
}

TEST_F(ClaveLiqTest, TwinNeedsSameNotesAndOrder) {
  // Line 2's twin candidate in T's "%" list differs in its order number.
  Parse("0101100000 ", kHead + "T00  10$E00 (2 1) 5$T00 (1 2) 30$T00 <000002>(1 2) 30" +
                           "#C-#E-%Q1ES=1#M-#L-#T0%Q2ES=3#1-#2-");
  EXPECT_EQ(Key(1, ""), "3");
  // The same notes in another order, the same (empty) order number: a twin.
  Parse("0101100000 ",
        kHead + "T00  10$E00 (2 1) 5$T00 (1 2) 30" + "#C-#E-%Q1ES=1#M-#L-#T0%Q2ES=2#1-#2-");
  EXPECT_EQ(Key(1, ""), "1");
}

TEST_F(ClaveLiqTest, WithoutAMainLineForTComparesWithAnEmptySum) {
  Parse("0101100000 ", kHead + "E00  5$C00  0" + "#C1#E0#M-#L-#T-#1-#2-");
  EXPECT_EQ(Key(0, ""), "1");
  EXPECT_EQ(Key(1, ""), "0");
}

TEST(AgrMinNameTest, NamesEveryKind) {
  const char* expected[] = {"", "mp", "MP", "me", "ME", "", ""};
  for (unsigned k = 0; k < 7; ++k) EXPECT_STREQ(AgrMinName(k), expected[k]) << k;
  EXPECT_STREQ(AgrMinName(255), "");
}

}  // namespace
}  // namespace vask

namespace vask {
namespace {

TEST(ListReadersTest, UnitAndLevyColumns) {
  const char* list = "1\tkg\tkilogramo\t7;2\tl";
  char dest[16];
  struct Case {
    int i, capacity;
    const char* expected;  // nullptr: NULL
  };
  const Case cases[] = {
      {0, 16, "kg"},        {1, 16, "kilogramo"},
      {2, 16, "7"},         {3, 16, nullptr},  // past the row's last column
      {1, 10, "kilogramo"},                    // length 9 below the capacity 10
      {1, 9, nullptr},                         // length equal to the capacity
      {-1, 16, nullptr},
  };
  for (const Case& c : cases) {
    char* got = AgrGetUnit(list, c.i, dest, c.capacity);
    if (c.expected == nullptr) {
      EXPECT_EQ(got, nullptr) << c.i << " " << c.capacity;
      EXPECT_EQ(AgrGetExac(list, c.i, dest, c.capacity), nullptr);
    } else {
      ASSERT_EQ(got, dest) << c.i << " " << c.capacity;
      EXPECT_STREQ(got, c.expected);
      EXPECT_EQ(AgrGetExac(list, c.i, dest, c.capacity), dest);
    }
  }
  EXPECT_EQ(AgrGetUnit("", 0, dest, 16), nullptr);
  EXPECT_EQ(AgrGetUnit(nullptr, 0, dest, 16), nullptr);
  // An empty column that exists is copied as an empty text.
  EXPECT_STREQ(AgrGetUnit("1\t\t3", 0, dest, 16), "");
}

TEST(ListReadersTest, ExciseRowsAndColumns) {
  std::string list = "A\tAlcohol\t7;B\tTabaco;;C\t\t9;";
  std::vector<char> dest(list.size() + 1);
  struct Case {
    int row, column;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, "A"}, {0, 2, "7"}, {1, 1, "Tabaco"}, {1, 2, nullptr}, {2, 0, ""},
      {3, 1, ""},  {3, 2, "9"}, {4, 0, ""},       {5, 0, nullptr}, {-1, 0, nullptr},
  };
  for (const Case& c : cases) {
    char* got = AgrGetIEData(list.c_str(), c.row, c.column, dest.data());
    if (c.expected == nullptr) {
      EXPECT_EQ(got, nullptr) << c.row << "," << c.column;
    } else {
      ASSERT_NE(got, nullptr) << c.row << "," << c.column;
      EXPECT_STREQ(got, c.expected) << c.row << "," << c.column;
    }
  }
  // Row 4 is the empty field after the final ';' that the field rules let
  // exist, though the row count does not include it: a final ';' starts no
  // row; empty rows in between count.
  EXPECT_EQ(AgrGetIENotaCount(list.c_str()), 4);
  EXPECT_EQ(AgrGetIENotaCount("a"), 1);
  EXPECT_EQ(AgrGetIENotaCount("a;;b"), 3);
  EXPECT_EQ(AgrGetIENotaCount(""), 0);
  EXPECT_EQ(AgrGetIENotaCount(nullptr), 0);
}

}  // namespace
}  // namespace vask
