/*
 * Checks the parsers for '@'-separated control records and the comparison of data and program
 * versions, on literal bytes and without a database. One parser takes the two parts around the
 * second '@', the other takes what follows the last '@', and a value such as 8.24 has the form
 * that SplitVersion turns into two integers. ProgramCoversData and the warning text work on such
 * integers. The tables preset the outputs, so a failed parse shows whether it leaves them alone or
 * overwrites them.
 */
#include "tariff/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"

namespace velor::tariff {
namespace {

// Pads with zero bytes up to the length but never shortens, so the cases with 70 and 80 character
// parts reach the parser whole and the cut to 64 is the parser's own.
std::string Record(std::string text, std::size_t length = 30) {
  if (text.size() < length) text.resize(length, '\0');
  return text;
}

TEST(ControlRecords, InstalledUpdateIsBetweenAndAfterTheFirstTwoAts) {
  struct Case {
    const char* name;
    std::string record;
    bool ok;
    std::string number, date;
  };
  const std::vector<Case> cases = {
      {"plain", Record("---A:x@0425@01/12/2026"), true, "0425", "01/12/2026"},
      {"empty text before", Record("---A:@12@hoy"), true, "12", "hoy"},
      {"third at stays in the date", Record("---A:@1@a@b"), true, "1", "a@b"},
      {"one at only", Record("---A:x@0425"), false, "XX", "Desconocida"},
      {"none", Record("---A:"), false, "XX", "Desconocida"},
      {"zero ends the text", Record(std::string("---A:@1\0@2", 10)), false, "XX", "Desconocida"},
      {"long parts cut to 64", Record("---A:@" + std::string(70, 'n') + "@" + std::string(80, 'd')),
       true, std::string(64, 'n'), std::string(64, 'd')},
  };
  for (const Case& c : cases) {
    // A refused record must leave both outputs as the caller set them, so these defaults survive
    // in the cases that expect false.
    std::string number = "XX", date = "Desconocida";
    EXPECT_EQ(ParseInstalledUpdate(c.record.data(), c.record.size(), number, date), c.ok) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(date, c.date) << c.name;
  }
}

TEST(ControlRecords, RecordWithoutZeroEndsAtItsLength) {
  std::string bytes = "---A:@7@end";
  std::string number, date;
  // Only the first 9 bytes belong to the record.
  ASSERT_TRUE(ParseInstalledUpdate(bytes.data(), 9, number, date));
  EXPECT_EQ(number, "7");
  EXPECT_EQ(date, "e");
  std::string value;
  // Eight bytes end exactly on the second '@' at index 7, so the value is empty although "end"
  // follows in memory.
  ParseControlValue(bytes.data(), 8, value);
  EXPECT_EQ(value, "");
}

TEST(ControlRecords, ValueIsAfterTheLastAtUpToTheFirstZero) {
  struct Case {
    std::string record, value;
  };
  const std::vector<Case> cases = {
      {Record("---C:@1@W@8.24"), "8.24"},
      {Record("---C:@1@W@"), ""},
      {Record("---C:@2@X@a@b"), "b"},
      {Record(std::string("---C:@1@W@8.24\0@9", 17)), "8.24"},
      {Record("---C:@1@W@" + std::string(70, '9')), std::string(64, '9')},
      {Record("no at"), ""},
  };
  for (const Case& c : cases) {
    // Unlike the installed update, the value is overwritten even when the record has no '@': "old"
    // must become empty.
    std::string value = "old";
    ParseControlValue(c.record.data(), c.record.size(), value);
    EXPECT_EQ(value, c.value) << c.record;
  }
  EXPECT_EQ(ControlKey(1, "W"), "---C:@1@W@");
  EXPECT_EQ(ControlKey(12, "AB"), "---C:@12@AB@");
}

TEST(DataVersion, SplitReadsSignedIntegersOrGivesZeroZero) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor;
  };
  const std::vector<Case> cases = {
      {"8.24", true, 8, 24},
      {"8.3", true, 8, 3},
      {"9", true, 9, 0},
      {"-1.+2", true, -1, 2},
      {"8.24.1", false, 0, 0},
      {"", false, 0, 0},
      {"8.", false, 0, 0},
      {".5", false, 0, 0},
      {" 8.24", false, 0, 0},
      {"8.24 ", false, 0, 0},
      {"8.x", false, 0, 0},
      {"x.1", false, 0, 0},
      {"-", false, 0, 0},
      {"2147483647.-2147483648", true, 2147483647, -2147483648},
      {"2147483648.0", false, 0, 0},
      {"1.99999999999999999999", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Failure has to write 0 to both numbers, even if one half was readable:
    // "1.99999999999999999999" gives 0 and 0, not 1 and 0.
    int major = 7, minor = 7;
    EXPECT_EQ(SplitVersion(c.text, major, minor), c.ok) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

// The major decides first, so 7.99 is covered and 9.0 is not. With equal majors 8.3 is older than
// 8.24, because 3 is less than 24.
TEST(DataVersion, ProgramCoversOlderAndEqualData) {
  struct Case {
    int dmajor, dminor;
    bool covered;
  };
  // Against the program's 8.24; minors compare as integers.
  const std::vector<Case> cases = {
      {8, 24, true}, {8, 3, true},   {8, 0, true},   {7, 99, true},
      {0, 0, true},  {8, 25, false}, {8, 30, false}, {9, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramCoversData(8, 24, c.dmajor, c.dminor), c.covered)
        << c.dmajor << "." << c.dminor;
}

TEST(DataVersion, WarningNamesBothVersions) {
  EXPECT_EQ(DataVersionWarning(8, 24, 9, 0),
            std::string(codepage::Ansi(
                "Los datos arancelarios instalados no son compatibles con la aplicación actual, "
                "con lo que puede que vea datos erróneos.\rPara solucionarlo, descárgese la "
                "última versión de la aplicación.\r\rApplicación: 8.24\rDatos: 9.0")));
}

}  // namespace
}  // namespace velor::tariff
