/*
 * Tests the dialog's rules as plain functions, without a window or a settings file: which keys a
 * margin box accepts, how margin texts become numbers, and what a set of origin boxes changes.
 * MarginKeyAccepted gets the separator as an argument, while ConvertMargins follows the
 * program-wide one, so its test sets that and resets it at the end. ApplyOrigins returns its
 * decisions as a value, in which an empty optional means that the item is left alone.
 */
#include <gtest/gtest.h>

#include "windows/config_logic.h"

#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"

namespace velor::navi {
namespace {

TEST(Config, MarginKeyFilterUnderBothSeparators) {
  // S stands for the separator in use, in the text and as the key, and O as the key stands for the
  // other one. Each row runs under the point and under the comma, so "1S5" is tried as "1.5" and
  // as "1,5".
  struct Case {
    const char* text;
    int caret;
    char key;
    bool accepted;
    const char* why;
  } cases[] = {
      {"", 0, '5', true, "digit"},
      {"12", 1, kBackspace, true, "backspace"},
      {"", 0, 'a', false, "letter"},
      {"", 0, ' ', false, "blank"},
      {"", 0, '-', true, "sign at the start"},
      {"", 0, '+', true, "plus at the start"},
      {"1", 1, '-', false, "sign after the start"},
      {"-1", 0, '-', false, "second minus"},
      {"+1", 0, '+', false, "second plus"},
      {"-1", 0, '+', true, "plus before a minus text, caret at start"},
      {"1-2", 0, '+', false, "text with a sign inside"},
      {"1-2", 3, '5', true, "digits still go in"},
      {"", 0, 'S', false, "separator at the start"},
      {"1", 1, 'S', true, "separator after a digit"},
      {"1S5", 3, 'S', false, "second separator"},
      {"S5", 2, '-', false, "text starting with the separator"},
      {"1", 1, 'O', false, "the other separator"},
  };
  for (char sep : {'.', ','}) {
    const char other = sep == '.' ? ',' : '.';
    for (const Case& c : cases) {
      std::string text = c.text;
      for (char& ch : text)
        if (ch == 'S') ch = sep;
      const char key = c.key == 'S' ? sep : c.key == 'O' ? other : c.key;
      EXPECT_EQ(MarginKeyAccepted(text, c.caret, key, sep), c.accepted) << c.why << " under " << sep;
    }
  }
}

TEST(Config, MarginsUnderTheLocalesSeparator) {
  foundation::SetDecimalSeparator(',');
  MarginValues v = ConvertMargins({"1,5", "2", "0,75", "3"});
  EXPECT_DOUBLE_EQ(v.top, 1.5);
  EXPECT_DOUBLE_EQ(v.left, 2);
  EXPECT_DOUBLE_EQ(v.bottom, 0.75);
  EXPECT_DOUBLE_EQ(v.right, 3);
  try {
    // With the comma as separator "1.5" is as invalid as the empty text, so the message tells
    // which of the two was converted first.
    ConvertMargins({"1,5", "2", "", "1.5"});
    ADD_FAILURE() << "an empty margin converted";
  } catch (const foundation::EConvertError& e) {
    // Converted left, top, right, bottom: the right margin fails first.
    EXPECT_EQ(e.Message(), "'1.5' no es un valor de coma flotante v\xE1lido");
  }
  // Later tests in the same process would otherwise still convert with the comma.
  foundation::ResetSeparatorsFromLocale();
}

TEST(Config, OriginsApply) {
  auto boxes = [](std::array<bool, kOriginCount> checked) {
    OriginBoxes b;
    b.checked = checked;
    // All boxes start enabled; a case that needs a disabled one turns it off itself.
    b.enabled.fill(true);
    return b;
  };
  // None checked: refused, nothing to apply.
  OriginApply none = ApplyOrigins(boxes({}), 2, false);
  EXPECT_TRUE(none.refused);
  // Tests that the optional is empty, not that it holds false.
  EXPECT_FALSE(none.visible);
  EXPECT_TRUE(none.writes.empty());

  // The current tab's box unchecked: the first checked tab is selected first.
  OriginApply moved = ApplyOrigins(boxes({true, false, false, true, false, true, false}), 1, false);
  EXPECT_FALSE(moved.refused);
  EXPECT_EQ(moved.select_tab, 0);
  EXPECT_EQ(*moved.visible, (std::array<bool, kOriginCount>{true, false, false, true, false, true, false}));
  EXPECT_EQ(moved.cee_visible, true);
  // One entry for each enabled box, in box order, with 1 for checked and 0 for unchecked.
  const std::vector<std::pair<std::string, int>> writes = {
      {"CEE", 1}, {"EFTA", 0}, {"MEDIT", 0}, {"LOME", 1}, {"TER", 0}, {"SPG", 1}, {"SPGPMD", 0}};
  EXPECT_EQ(moved.writes, writes);

  // The current tab stays checked: no move; CEE unchecked goes to the flag.
  OriginApply kept = ApplyOrigins(boxes({false, false, false, false, false, false, true}), 6, false);
  EXPECT_FALSE(kept.select_tab);
  EXPECT_EQ(kept.cee_visible, false);

  // A disabled box is neither shown nor written; CEE disabled leaves the flag.
  OriginBoxes partly = boxes({true, true, false, false, false, false, false});
  // Box 0 stays checked but is disabled, so it cannot be kept as the current tab and the selection
  // moves to tab 1.
  partly.enabled[0] = false;
  OriginApply p = ApplyOrigins(partly, 0, false);
  EXPECT_EQ(p.select_tab, 1);
  EXPECT_FALSE((*p.visible)[0]);
  // Empty here, unlike the false expected above for an unchecked CEE box.
  EXPECT_FALSE(p.cee_visible);
  EXPECT_EQ(p.writes.front().first, "EFTA");

  // Transfer mode: nothing about origins, not even the refusal.
  OriginApply transfer = ApplyOrigins(boxes({}), 0, true);
  // The empty set refused in the first case passes once the transfer argument is true.
  EXPECT_FALSE(transfer.refused);
  EXPECT_FALSE(transfer.visible);
  EXPECT_TRUE(transfer.writes.empty());
}

}  // namespace
}  // namespace velor::navi
