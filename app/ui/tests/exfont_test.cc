// Font texts: reading every part, the style-only and size-only forms, names
// with digits, errors after the other parts are applied, and write-back.
#include "ui/exfont.h"

#include <gtest/gtest.h>

#include "foundation/exceptions.h"
#include "ui/color.h"

namespace velor::navi {
namespace {

using ui::Font;

// The start values are distinctive, so a part the text leaves out can be recognised in the result,
// and bold with underline shows whether the styles were cleared.
const Font kStart{"Times New Roman", 9, ui::kBold | ui::kUnderline, ui::clRed};

// Style is the one part not kept when missing: a text without style letters clears it. Without a
// size or "@" nothing splits the name from what follows, so "ArialclNavy" is all name while
// "Arial@clNavy" sets the colour. A text made up only of style letters, such as "bis", is not
// taken as a name.
TEST(FontText, ReadsEachPartAndKeepsWhatIsMissing) {
  struct Case {
    const char* text;
    Font expected;
  } cases[] = {
      {"Arial12bclGreen", {"Arial", 12, ui::kBold, ui::clGreen}},
      {"Arial@12bclGreen", {"Arial", 12, ui::kBold, ui::clGreen}},
      {"Arial@10clWindowText", {"Arial", 10, 0, ui::clWindowText}},
      {"Arial@11clHighLight", {"Arial", 11, 0, ui::clHighlight}},
      {"Font 3D@10clWindowText", {"Font 3D", 10, 0, ui::clWindowText}},
      {"Courier New10uis$00123456",
       {"Courier New", 10, ui::kItalic | ui::kUnderline | ui::kStrikeOut, 0x00123456}},
      {"Arial8sbbi255", {"Arial", 8, ui::kBold | ui::kItalic | ui::kStrikeOut, 255}},
      // Name alone: size and colour kept, styles cleared.
      {"Arial", {"Arial", 9, 0, ui::clRed}},
      // Size alone, with or without the "@".
      {"@10", {"Times New Roman", 10, 0, ui::clRed}},
      {"14", {"Times New Roman", 14, 0, ui::clRed}},
      // Style letters alone set only the style.
      {"i", {"Times New Roman", 9, ui::kItalic, ui::clRed}},
      {"bis", {"Times New Roman", 9, ui::kBold | ui::kItalic | ui::kStrikeOut, ui::clRed}},
      {"", {"Times New Roman", 9, 0, ui::clRed}},
      // A colour right after the name.
      {"ArialclNavy", {"ArialclNavy", 9, 0, ui::clRed}},
      {"Arial@clNavy", {"Arial", 9, 0, ui::clNavy}},
      {"@bclNavy", {"Times New Roman", 9, ui::kBold, ui::clNavy}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, since the missing parts keep whatever the font held before.
    Font f = kStart;
    TextToFont(f, c.text);
    EXPECT_EQ(f, c.expected) << c.text;
  }
}

TEST(FontText, ReadsOnlyTheFirst255Bytes) {
  Font f = kStart;
  // With no digit or "@" the text is all name, so the cut shows in the name's length.
  TextToFont(f, std::string(300, 'A'));
  EXPECT_EQ(f.name, std::string(255, 'A'));
}

// The font is changed in place and is not rolled back when the exception leaves, so a caller that
// catches it holds a partly updated font.
TEST(FontText, BadColourOrOversizedSizeRaiseAfterTheOtherParts) {
  Font f = kStart;
  try {
    TextToFont(f, "Arial10biclNoSuchColour");
    FAIL() << "no exception";
  } catch (const foundation::EConvertError& e) {
    // \xE1 is the Windows-1252 byte for the accented a.
    EXPECT_STREQ(e.what(), "'clNoSuchColour' no es un valor entero v\xE1lido");
  }
  // Only the colour failed, so name, size and style are new and red remains.
  EXPECT_EQ(f, (Font{"Arial", 10, ui::kBold | ui::kItalic, ui::clRed}));

  f = kStart;
  try {
    TextToFont(f, "Arial99999999999bclGreen");
    FAIL() << "no exception";
  } catch (const foundation::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'99999999999' no es un valor entero v\xE1lido");
  }
  // The bad size stays at 9, yet the "b" after it is still applied.
  EXPECT_EQ(f, (Font{"Arial", 9, ui::kBold, ui::clRed})) << "size kept, colour not read";

  f = kStart;
  TextToFont(f, "Arial2147483647");
  EXPECT_EQ(f.size, 2147483647) << "the largest size that fits";
}

// The "@" keeps a digit in the name apart from the size, as in "Font 3D@10". Rgb(1, 2, 3) is
// written $00030201 because red is the lowest byte.
TEST(FontText, WritesNameAtOnlyForDigitsAndStylesInOrder) {
  struct Case {
    Font font;
    const char* expected;
  } cases[] = {
      {{"Arial", 12, ui::kBold, ui::clGreen}, "Arial12bclGreen"},
      {{"Font 3D", 10, 0, ui::clWindowText}, "Font 3D@10clWindowText"},
      {{"Arial", 8, ui::kStrikeOut | ui::kUnderline | ui::kItalic | ui::kBold, ui::clHighlight},
       "Arial8biusclHighlight"},
      {{"Arial", 8, 0, ui::Rgb(1, 2, 3)}, "Arial8$00030201"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontToText(c.font), c.expected);
    // Name, size and style differ from those in every row, so a part lost in the round trip would
    // show.
    Font back{"other", 1, ui::kItalic, ui::clBlack};
    TextToFont(back, FontToText(c.font));
    EXPECT_EQ(back, c.font) << c.expected;
  }
  // The letters follow a fixed order, not the order of the flags in the expression.
  EXPECT_EQ(StyleLetters(ui::kStrikeOut | ui::kBold), "bs");
  EXPECT_EQ(StyleLetters(0), "");
}

}  // namespace
}  // namespace velor::navi
