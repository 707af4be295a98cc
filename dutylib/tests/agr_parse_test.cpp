// The internal helpers kept beside the exports: the older expression parser
// with its messages, coefficient rounding, note kinds, origin names, name
// lookup, deep copy and next line.
#include "agr_parse.h"

#include <gtest/gtest.h>

#include "agr_internal.h"
#include "codepage/codepage.h"
#include "vask_test_util.h"

namespace vask {
namespace {

// An entry is a number, a tab and a name, with semicolons between entries. The number is the
// character code that the parsed sum carries: kg has 75, which is K, so 5kg shows as 5*K.
const char* kUnits = "75\tkg;76\tl";
const char* kLevies = "65\tAZ;66\tCE";

// Shows a sum block as its stage 0, " > " and its final stage. A negative bound picks the duty,
// any other value the bound of that index, and a reference without a block gives "none".
std::string Final(ACode* ac, const ADuty& d, int bound = -1) {
  std::uint32_t ref = bound < 0 ? d.duty.get() : d.bound[bound].get();
  const ASum* block = VaskSumBlock(ac, ref);
  return block ? testing::SumText(block[0]) + " > " + testing::SumText(block[kFinalStage]) : "none";
}

TEST(AgrParseTest, Expressions) {
  auto ac = test::NewACode();
  ADuty d{};
  // The first expression is the base at stage 0, the second the duty at the final stage. A number
  // without a unit is read as a percentage.
  ASSERT_EQ(AgrParse("12 5kg+AZ(q)<*>", ac.get(), &d, kUnits, kLevies, nullptr), 0);
  EXPECT_EQ(Final(ac.get(), d), "12% > 5*K+#A(q)@");
  // The same line is parsed into again, so the results of the earlier parse must be replaced.
  ASSERT_EQ(AgrParse("12% (RC5) (NT2) mp 3 10 MP 20", ac.get(), &d, kUnits, kLevies, nullptr), 0);
  EXPECT_EQ(Final(ac.get(), d), "12% > 10%");
  EXPECT_EQ(d.note_count.get_signed(), 2);
  EXPECT_EQ(d.notes[0].get_signed(), 5);
  EXPECT_EQ(d.notes[1].get_signed(), 502);
  EXPECT_EQ(d.bound_kind[0], 1);
  // The mp 3 stands before the duty 10 and so fills stage 0 only, while MP 20 stands after it and
  // fills the final stage only. The empty side prints as "-".
  EXPECT_EQ(Final(ac.get(), d, 0), "3% > -");
  EXPECT_EQ(d.bound_kind[1], 2);
  EXPECT_EQ(Final(ac.get(), d, 1), "- > 20%");
  // A number in square brackets is a factor: 12 * 1.5 = 18, and 3.33 * 1 is cut to 3,3.
  ASSERT_EQ(AgrParse("12[1,5] 3,33[1]l", ac.get(), &d, kUnits, kLevies, nullptr), 0);
  EXPECT_EQ(Final(ac.get(), d), "18% > 3,3*L");
  EXPECT_EQ(VaskSumBlock(ac.get(), d.duty.get())[4].count, 1);  // stages 1..7 copy the final
}

TEST(AgrParseTest, ErrorNumbers) {
  struct Case {
    const char* text;
    int error;
    // The part of the text reported with the error. It can be empty, as for "12 (RC5)", where the
    // text ends before a duty follows.
    const char* focus;
  };
  // Position matters for the number: a bound repeated before the duty is 18, one repeated after it
  // 19. The decimal sign is the comma, so 12.5 is refused.
  const Case cases[] = {
      {"12.5 3", 22, "12.5"},
      {"1,2,3 4", 25, "1,2,3"},
      {"12 5xx", 4, "xx"},
      {"12 5kg+3kg", 5, "kg"},
      {"12 AZ+AZ", 3, "AZ"},
      {"12 ZZ", 2, "ZZ"},
      {"12 1+2+3+4+5", 9, "1+2+3+4+5"},
      {"AZ 12", 10, "A"},
      {"12 (RC5)", 14, ""},
      {"12 10 (RC1)", 12, "(RC1)"},
      {"12 (XX1) 10", 13, "(XX1)"},
      {"12 (RC2001) 10", 13, "(RC2001)"},
      {"mp 3", 14, "mp"},
      {"12 mp", 15, "mp"},
      {"12 mp 1 mp 2 10", 18, "mp"},
      {"12 10 me 1 me 2", 19, "me"},
      {"12 mp 1 (RC1) 10", 20, "(RC1)"},
      {"12 0 mp 1", 21, ""},
      {"12 5(ab", 23, "5(ab"},
      {"12 +5", 24, "+5"},
      {"12 10 5", 17, "5"},
      {"12 12345678901", 7, "12345678901"},
      {"", 14, ""},
  };
  auto ac = test::NewACode();
  for (const Case& c : cases) {
    ADuty d{};
    // Starting from "?" proves that the parser sets the focus itself, even in the rows that expect
    // it empty.
    std::string focus = "?";
    EXPECT_EQ(AgrParse(c.text, ac.get(), &d, kUnits, kLevies, &focus), c.error) << c.text;
    EXPECT_EQ(focus, c.focus) << c.text;
  }
  // No pool memory left: 26.
  SetPoolLimitForTesting(1);
  // With growth stopped at one pool, blocks of 1000 fill it quickly and single bytes then use up
  // the rest, so that not even one byte is left for the parse.
  while (AgrAlloc(1000, ac.get()) != 0) {
  }
  while (AgrAlloc(1, ac.get()) != 0) {
  }
  ADuty d{};
  EXPECT_EQ(AgrParse("12 12", ac.get(), &d, kUnits, kLevies, nullptr), 26);
  // The limit is shared by all records, so it must be lifted again or later tests would run short
  // of memory.
  SetPoolLimitForTesting(0);
}

TEST(AgrParseTest, Messages) {
  EXPECT_EQ(AgrParseMessage(4, "xx"), "calc error: Unidad indefinida\ncalc focus: xx\n");
  // An empty focus is printed as "No disponible". The accented text is converted with Oem to match
  // the bytes of the message.
  EXPECT_EQ(AgrParseMessage(1, ""), std::string("calc error: ") +
                                        velor::codepage::Oem("Error sintáctico").c_str() +
                                        "\ncalc focus: No disponible\n");
  EXPECT_STREQ(AgrParseErrorText(28),
               velor::codepage::Oem("Esperaba un ad valorem 'puro'").c_str());
  // Numbers outside the known errors give an empty text, not null.
  EXPECT_STREQ(AgrParseErrorText(0), "");
  EXPECT_STREQ(AgrParseErrorText(29), "");
}

TEST(AgrHelpersTest, CoefficientRounding) {
  EXPECT_EQ(AgrCoefficientText(12, 1.5), "18");
  EXPECT_EQ(AgrCoefficientText(3.33, 1), "3,3");
  EXPECT_EQ(AgrCoefficientText(2, 1.2345), "2,4");  // 2.47: cut, not rounded
  // A first decimal of 0 is dropped together with its comma, so this shows 1 and not 1,0.
  EXPECT_EQ(AgrCoefficientText(10, 0.1), "1");
  EXPECT_EQ(AgrCoefficientText(0.05, 1), "0");  // 0.05 prints 0.05: first decimal 0
}

TEST(AgrHelpersTest, NoteKindsOriginNamesAndLookup) {
  // One number space holds all kinds, each shifted by its own amount: RC 5 stays 5, RA 5 becomes
  // 205 and NT 5 becomes 505.
  const std::pair<const char*, int> offsets[] = {{"RC", 5},   {"RA", 205}, {"NT", 505},
                                                 {"CA", 704}, {"AI", 705}, {"DC", 1005}};
  for (const auto& [kind, number] : offsets) EXPECT_EQ(AgrNoteNumber(kind, 5), number) << kind;
  EXPECT_EQ(AgrNoteNumber("RC", 0), -1);
  EXPECT_EQ(AgrNoteNumber("RC", 2001), -1);
  // 2000 is the last number accepted; 0 and 2001 give -1.
  EXPECT_EQ(AgrNoteNumber("RC", 2000), 2000);
  EXPECT_EQ(AgrNoteNumber("XX", 1), -1);
  const char* names[] = {"???", "NT", "RA", "RC", "CA", "AIEM", "DC", "???"};
  for (int k = 2; k <= 9 && k - 2 < 8; ++k) EXPECT_STREQ(AgrNoteKindName(k), names[k - 2]) << k;

  EXPECT_EQ(AgrOriginIndex("c"), 0);
  EXPECT_EQ(AgrOriginIndex("T"), 4);
  EXPECT_EQ(AgrOriginIndex("s1"), 5);
  EXPECT_EQ(AgrOriginIndex("S2"), 6);
  // S needs exactly one digit after it, so S alone and S12 are both refused.
  EXPECT_EQ(AgrOriginIndex("S"), -1);
  EXPECT_EQ(AgrOriginIndex("S12"), -1);

  // The listed name must be the start of the text, not the other way round: "kil" begins "kilos",
  // but "kg" does not begin "k". Letter case is ignored and 0 means not found.
  EXPECT_EQ(AgrLookupName("kilos", "75\tkg;76\tkil"), 76);
  EXPECT_EQ(AgrLookupName("KILOS", "75\tkg;76\tkil"), 76);
  EXPECT_EQ(AgrLookupName("k", "75\tkg"), 0);
  EXPECT_EQ(AgrLookupName("kg", ""), 0);
}

TEST(AgrHelpersTest, CopyLineAndNextLine) {
  auto ac = test::NewACode();
  std::string rec =
      test::MainRecord("a|b|c|d|e|u|21|x$C00 (3)1 12/1/ 5+1K" + std::string(test::kSections));
  ASSERT_EQ(ReadACode(rec.c_str(), ac.get(), 0, 6), 0);
  ADuty* next = AgrNextLine(ac.get());
  EXPECT_EQ(next, &ac->line[1]);
  AgrCopyLine(ac.get(), ac->line[0], 1);
  const ADuty& copy = ac->line[1];
  // The copy must own new blocks with equal contents. If it shared the references, a change to one
  // line would also alter the other.
  EXPECT_NE(copy.duty.get(), ac->line[0].duty.get());
  EXPECT_NE(copy.bound[0].get(), ac->line[0].bound[0].get());
  EXPECT_EQ(Final(ac.get(), copy), Final(ac.get(), ac->line[0]));
  EXPECT_EQ(Final(ac.get(), copy, 0), Final(ac.get(), ac->line[0], 0));
  EXPECT_EQ(copy.notes[0].get_signed(), 3);
  EXPECT_EQ(testing::CheckACode(ac.get()), "");
}

TEST(AgrHelpersDeathTest, FatalPaths) {
  // EXPECT_EXIT runs this in a child process, so the lowered pool limit ends with that process and
  // need not be reset.
  auto full_pools = [] {
    ACode* ac = ACodeAlloc(1);
    std::string rec =
        test::MainRecord("a|b|c|d|e|u|21|x$C00  1" + std::string(test::kSections), "01011000   ");
    ReadACode(rec.c_str(), ac, 0, 6);
    SetPoolLimitForTesting(1);
    while (AgrAlloc(1000, ac) != 0) {
    }
    while (AgrAlloc(1, ac) != 0) {
    }
    // Copying needs new blocks for the duty, and the full pool cannot supply them, so the call
    // ends the process.
    AgrCopyLine(ac, ac->line[0], 1);
  };
  EXPECT_EXIT(full_pools(), ::testing::ExitedWithCode(2),
              "^agr\\([0-9]+\\): Aumenta AGRPOOL 0101\\.10\\.00\n$");
  auto all_lines = [] {
    ACode* ac = ACodeAlloc(1);
    // The loop asks for one line more than kMaxLines, so the lines must run out.
    for (int i = 0; i <= kMaxLines; ++i) AgrNextLine(ac);
  };
  EXPECT_EXIT(all_lines(), ::testing::ExitedWithCode(2), "^agr\\([0-9]+\\): grupos agotados\n$");
}

}  // namespace
}  // namespace vask
