// The "/L:" settlement key and the origin tab its digit asks for.
#include <gtest/gtest.h>

#include <string>

#include "codepage/codepage.h"
#include "ui/windows/tests/ansi_text.h"
#include "ui/windows/transfer_mode.h"

namespace velor::navi {
namespace {


// Of the lengths tried, 1 and 3 pass; 0, 2 and 4 give error 1 and leave the key empty. A wrong
// first character gives error 2 and no digit, two characters that are not digits give error 4, and
// a number out of range gives error 3. So "112" still reports digit 1 and number 12 beside error
// 3, while "1+5" reports digit 1 and no number.
TEST(TransferKey, LengthsFirstCharactersAndNumbers) {
  struct Case {
    const char* text;
    const char* key;  // what becomes TransferKey
    // -1 means none in each of the three: "4" gives digit 4 without a number or an error.
    int digit, number, error;
    const char* warning;  // UTF-8, "" none
  } cases[] = {
      {"", "", -1, -1, 1, "La clave de liquidación \"\" de longitud inválida."},
      {"10", "", -1, -1, 1, "La clave de liquidación \"10\" de longitud inválida."},
      {"1000", "", -1, -1, 1, "La clave de liquidación \"1000\" de longitud inválida."},
      {"0", "", 0, -1, -1, ""},
      {"4", "", 4, -1, -1, ""},  // 4 passes although the message names 0 to 3
      {"5", "5", -1, -1, 2, "La clave de liquidación \"5\" no empieza por 0,1 2 ó 3."},
      {"a15", "a15", -1, -1, 2, "La clave de liquidación \"a15\" no empieza por 0,1 2 ó 3."},
      {"115", "115", 1, 15, -1, ""},
      {"000", "000", 0, 0, -1, ""},
      {"399", "399", 3, 99, -1, ""},
      {"112", "112", 1, 12, 3, "La clave de liquidación \"112\" no está en el rango permitido."},
      {"186", "186", 1, 86, 3, "La clave de liquidación \"186\" no está en el rango permitido."},
      {"1 5", "1 5", 1, -1, 4, "La clave de liquidación \"1 5\" no es un número válido."},
      {"1+5", "1+5", 1, -1, 4, "La clave de liquidación \"1+5\" no es un número válido."},
      {"1$A", "1$A", 1, -1, 4, "La clave de liquidación \"1$A\" no es un número válido."},
      {"1-1", "1-1", 1, -1, 4, "La clave de liquidación \"1-1\" no es un número válido."},
  };
  for (const Case& c : cases) {
    const TransferKeyCheck k = CheckTransferKey(c.text);
    EXPECT_EQ(k.key, c.key) << c.text;
    EXPECT_EQ(k.digit, c.digit) << c.text;
    EXPECT_EQ(k.number, c.number) << c.text;
    EXPECT_EQ(k.error, c.error) << c.text;
    EXPECT_EQ(U(k.warning), c.warning) << c.text;
  }
}

// The digit sets an order of preference among the groups the country has: 2 tries tab 5 before 6,
// and 3 tries 3, 2, 1, so "0111000" gives 3. Digit 0 goes by in_cee and not by the first flag,
// which is why "1000000" without it gives -1.
TEST(TransferKey, OriginTabByKeyDigitAmongTheCountrysGroups) {
  // Character i of the text becomes flag i, so "0000011" sets groups 5 and 6. The loop does not
  // look for the end of a shorter text.
  auto F = [](const char* bits) {
    OriginTabs::Flags f{};
    for (int i = 0; i < OriginTabs::kCount; ++i) f[i] = bits[i] == '1';
    return f;
  };
  struct Case {
    int digit;
    bool in_cee;
    const char* groups;
    int tab;
  } cases[] = {
      {0, true, "0000100", 0},  {0, false, "1000000", -1},
      {1, false, "0000100", 4}, {1, false, "0010000", -1},
      {2, false, "0000011", 5}, {2, false, "0000001", 6}, {2, false, "0000100", -1},
      {3, false, "0111000", 3}, {3, false, "0110000", 2}, {3, false, "0100000", 1},
      {3, false, "0000100", -1},
      {4, true, "1010100", 0},  {4, false, "0010100", 2}, {4, false, "0000100", 4},
      {4, false, "0000010", -1},
      {5, true, "1111111", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TransferOriginTab(c.digit, c.in_cee, F(c.groups)), c.tab)
        << c.digit << " " << c.groups;
}

}  // namespace
}  // namespace velor::navi
