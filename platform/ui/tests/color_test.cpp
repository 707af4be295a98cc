/*
 * Checks how colours turn into text and back, and how Windows font names map to substitutes. A
 * colour with a name is written as that name and other values as $ and eight hex digits; reading
 * accepts names in mixed case, decimal and hex. ColorToRgb then resolves a system colour to a
 * value that can be painted. The tables are fixed and no state is shared, so the tests can run in
 * whatever order.
 */
#include "ui/color.h"

#include <gtest/gtest.h>

#include "ui/errors.h"
#include "ui/font.h"

namespace velor::ui {
namespace {

TEST(ColorNames, BasicAndSystemNamesRoundTrip) {
  struct Case {
    Color value;
    const char* name;
  } cases[] = {
      {clBlack, "clBlack"},         {clMaroon, "clMaroon"},
      {clGreen, "clGreen"},         {clOlive, "clOlive"},
      {clNavy, "clNavy"},           {clPurple, "clPurple"},
      {clTeal, "clTeal"},           {clGray, "clGray"},
      {clSilver, "clSilver"},       {clRed, "clRed"},
      {clLime, "clLime"},           {clYellow, "clYellow"},
      {clBlue, "clBlue"},           {clFuchsia, "clFuchsia"},
      {clAqua, "clAqua"},           {clWhite, "clWhite"},
      {clNone, "clNone"},           {clDefault, "clDefault"},
      {clScrollBar, "clScrollBar"}, {clWindowText, "clWindowText"},
      {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
      {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
      {clInfoBk, "clInfoBk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name, ColorToString(c.value));
    EXPECT_EQ(c.value, StringToColor(c.name)) << c.name;
  }
  // Windows values the settings file holds.
  EXPECT_EQ(0x00008000, clGreen);
  EXPECT_EQ(0x00800000, clNavy);
  // The literal is above the highest int and so is unsigned; the cast makes it a signed Color like
  // the constant it is compared with.
  EXPECT_EQ(static_cast<Color>(0x80000008), clWindowText);
  EXPECT_EQ(static_cast<Color>(0x8000000D), clHighlight);
  EXPECT_EQ(0x1FFFFFFF, clNone);
  EXPECT_EQ(0x20000000, clDefault);
}

// Hex digits fill the 32 bits of a signed value, so $FFFFFFFF and -1 read as the same colour.
TEST(ColorNames, ReadingTable) {
  struct Case {
    const char* text;
    Color value;
    const char* shows;
  } cases[] = {
      {"clHighLight", clHighlight, "any case of a system name"},
      {"CLGREEN", clGreen, "upper case"},
      {"clwindowtext", clWindowText, "lower case"},
      {"$EAFFFF", 0xEAFFFF, "hexadecimal after $"},
      {"$eaffff", 0xEAFFFF, "lower-case hex digits"},
      {"0x10", 16, "hexadecimal after 0x"},
      {"15400938", 15400938, "decimal"},
      {"  255", 255, "leading blanks before a number"},
      {"-1", -1, "negative decimal"},
      {"$FFFFFFFF", -1, "32 hex bits"},
      {"$80000005", clWindow, "a system colour by number"},
      {"-2147483648", static_cast<Color>(0x80000000), "lowest decimal"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, StringToColor(c.text)) << c.shows;
}

TEST(ColorNames, UnnamedValuesWriteAsHex) {
  EXPECT_EQ("$00EAFFFF", ColorToString(0xEAFFFF));
  EXPECT_EQ("$00000001", ColorToString(1));
  // 99 is 0x63 and the system flag is the top bit, so an index without a name is written as flag
  // plus index.
  EXPECT_EQ("$80000063", ColorToString(SystemColor(99)));  // no such system colour
  EXPECT_EQ("$FFFFFFFF", ColorToString(-1));
  EXPECT_EQ(0xEAFFFF, StringToColor(ColorToString(0xEAFFFF)));
}

// Blanks are accepted before a number but not around a name: "  255" reads while " clRed" raises.
// The numeric limits are tried one step outside: 2147483648 is one above the highest signed 32-bit
// value, and $100000000 needs 33 bits.
TEST(ColorNames, BadTextRaisesConvertError) {
  for (const char* text : {"", "clVerde", "12a", "$", "0x", "$1G", "clRed ", " clRed", "-",
                           "2147483648", "$100000000", "1.5"}) {
    EXPECT_THROW(StringToColor(text), ConvertError) << "'" << text << "'";
  }
  try {
    StringToColor("rojo");
    FAIL();
  } catch (const ConvertError& e) {
    // The message is in Windows-1252, where E1 is the accented a; the escape ends there because
    // "l" is no hex digit.
    EXPECT_EQ(std::string("'rojo' no es un valor entero v\xE1lido"), e.what());
  }
}

TEST(ColorNames, SystemColoursPaintThroughThePalette) {
  EXPECT_EQ(clWhite, ColorToRgb(clWindow));
  EXPECT_EQ(clBlack, ColorToRgb(clWindowText));
  // 0x8000000D without its top bit is 13, the index into the palette.
  EXPECT_EQ(SystemPaletteColor(13), ColorToRgb(clHighlight));
  EXPECT_EQ(clGreen, ColorToRgb(clGreen));
}

TEST(FontNames, WindowsFacesMapOntoTheirMetricEquivalents) {
  EXPECT_EQ("Liberation Sans", SubstituteFamily("Arial"));
  EXPECT_EQ("Liberation Sans", SubstituteFamily("arial"));
  EXPECT_EQ("Liberation Sans", SubstituteFamily("MS Sans Serif"));
  EXPECT_EQ("Liberation Serif", SubstituteFamily("Times New Roman"));
  EXPECT_EQ("Liberation Mono", SubstituteFamily("COURIER NEW"));
  // A family without a substitute comes back unchanged.
  EXPECT_EQ("Font 3D", SubstituteFamily("Font 3D"));
}

}  // namespace
}  // namespace velor::ui
