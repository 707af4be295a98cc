/*
 * Checks how numbered string entries are found, copied into bounded buffers and used as formats,
 * and how the decimal separator is kept for the whole process. A missing number is reported in the
 * way that fits each call: null for a pointer, 0 for a length, an empty string for a value.
 */
#include "foundation/strtable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"

namespace velor::foundation {
namespace {

TEST(StringTable, EntriesAreWindows1252) {
  EXPECT_STREQ(FindStr(5018),
               codepage::Ansi("TString: Tamaño mayor del permitido por el sistema").c_str());
  // The text before the accented letter is 13 characters long, so index 13 must hold the single
  // byte F1. In UTF-8 the letter would take two bytes.
  EXPECT_EQ(FindStr(5018)[13], '\xF1');
  EXPECT_EQ(FindStr(4), nullptr);
  EXPECT_STREQ(FindStr(5055), "vtprintf( '%s' )\n\nsobran %d argumento(s)");
}

TEST(StringTable, LoadsAreBounded) {
  char small[6] = "xxxxx";
  // Six bytes hold five characters and the terminator, so the entry is cut and the result counts
  // what was stored.
  EXPECT_EQ(LoadStr(5080, small, sizeof small), 5);
  EXPECT_STREQ(small, "Verda");
  EXPECT_EQ(LoadStr(9999, small, sizeof small), 0);
  EXPECT_EQ(LoadStr(5080, small, 0), 0);
  EXPECT_EQ(LoadStrStr(5081), "Falso");
  EXPECT_EQ(LoadStrStr(1), "");
}

TEST(StringTable, LoadStrFmt) {
  char buffer[64];
  EXPECT_EQ(LoadStrFmt(buffer, 5066, {4}), buffer);
  EXPECT_STREQ(buffer, "Header <H4> incorrecto");
  char cut[10];
  // Ten bytes leave room for nine characters, which ends the text just after the H, before the
  // number.
  EXPECT_EQ(LoadStrFmt(cut, sizeof cut, 5066, {4}), cut);
  EXPECT_STREQ(cut, "Header <H");
  std::strcpy(buffer, "igual");
  EXPECT_EQ(LoadStrFmt(buffer, 7, {}), nullptr) << "a missing entry gives nil";
  EXPECT_STREQ(buffer, "igual") << "and writes nothing";
  EXPECT_EQ(LoadStrFmtStr(5066, {5}), "Header <H5> incorrecto");
  EXPECT_EQ(LoadStrFmtStr(7, {}), "");
}

TEST(FormatSettings, SeparatorIsOneProcessSetting) {
  // The separator is shared by later tests, so the old value goes back before the locale is read.
  char old = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator(old);
  ResetSeparatorsFromLocale();
  EXPECT_EQ(DecimalSeparator(), '.') << "the C locale of a test process";
}

}  // namespace
}  // namespace velor::foundation
