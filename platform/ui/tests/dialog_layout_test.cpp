// The pixel formulas of the message dialog and the input prompt, as tables
// of cases worked out by hand.
#include "ui/dialog_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/headless/test_font.h"

namespace velor::ui {
namespace {

TEST(MessageLayoutFormula, Table) {
  struct Case {
    const char* shows;
    Size label, icon;
    int buttons;
    Size client;
    Rect text, icon_at;
    Rect first_button;
  } cases[] = {
      // No icon, one button: the 250 minimum width, label height + 82.
      {"small label, one button",
       {100, 13},
       {},
       1,
       {250, 95},
       {20, 20, 120, 33},
       {},
       // buttons width 162: (250 - 162) / 2 + 25 = 69; top 13 + 40
       {69, 53, 181, 81}},
      {"label decides the width",
       {400, 39},
       {},
       2,
       {450, 121},
       {20, 20, 420, 59},
       {},
       // buttons width 288: (450 - 288) / 2 + 25 = 106
       {106, 79, 218, 107}},
      {"buttons decide the width",
       {60, 13},
       {},
       4,
       // 4 x 112 + 3 x 14 + 50 = 540
       {540, 95},
       {20, 20, 80, 33},
       {},
       {25, 53, 137, 81}},
      {"icon taller than the label: label centred beside it",
       {120, 13},
       {32, 32},
       2,
       // content 120 + 50 + 52 = 222 < 288; height 52 + 62
       {288, 114},
       {72, 29, 192, 42},
       {20, 20, 52, 52},
       {25, 72, 137, 100}},
      {"label taller than the icon: icon centred beside it",
       {320, 65},
       {32, 32},
       3,
       {422, 147},
       {72, 20, 392, 85},
       {20, 36, 52, 68},
       // buttons width 414: (422 - 414) / 2 + 25 = 29
       {29, 105, 141, 133}},
      {"equal heights: label at the top",
       {200, 32},
       {32, 32},
       1,
       {302, 114},
       {72, 20, 272, 52},
       {20, 20, 52, 52},
       // (302 - 162) / 2 + 25
       {95, 72, 207, 100}},
      {"empty new label still leaves the 55 minimum behind",
       {0, 0},
       {},
       0,
       {250, 82},
       {20, 20, 20, 20},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const MessageLayout l = LayoutMessage(c.label, c.icon, c.buttons);
    EXPECT_EQ(l.client, c.client);
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.icon, c.icon_at);
    ASSERT_EQ(static_cast<int>(l.buttons.size()), c.buttons);
    if (c.buttons == 0) continue;
    EXPECT_EQ(l.buttons[0], c.first_button);
    for (int i = 1; i < c.buttons; ++i) {
      EXPECT_EQ(l.buttons[i].left - l.buttons[i - 1].left, 126);
      EXPECT_EQ(l.buttons[i].top, l.buttons[0].top);
    }
  }
}

TEST(MessageLayoutFormula, TextMeasuredWrappedAtTheTextWidth) {
  // Test font at 96 dpi, 8 points: 14 high, ordinary bytes 6 wide, blanks 3.
  const FontMetrics m = headless::TestFontMetrics(Font{}, 96);
  MessageDialog d;
  d.text = "aaaa bbbb cccc";  // 78 pixels on one line
  d.icon = MessageIcon::Question;
  d.buttons = {{"Aceptar", IDOK}};

  d.text_width = 50;  // "aaaa bbbb" is 51: three lines of 24
  MessageLayout l = LayoutMessageDialog(m, d, 1000);
  EXPECT_EQ(l.text, (Rect{72, 20, 96, 62}));
  EXPECT_EQ(l.icon, (Rect{20, 25, 52, 57})) << "centred beside the taller label";

  d.text_width = 51;  // two lines: the widest is 51
  l = LayoutMessageDialog(m, d, 1000);
  EXPECT_EQ(l.text.Width(), 51);
  EXPECT_EQ(l.text.Height(), 28);

  d.text_width = 0;  // half the screen: one line
  l = LayoutMessageDialog(m, d, 1000);
  EXPECT_EQ(l.text.Width(), 78);
  EXPECT_EQ(l.text.Height(), 14);

  d.text = "a & b";  // the "&" is measured (and shown) as it is
  EXPECT_EQ(LayoutMessageDialog(m, d, 1000).text.Width(), 24);

  d.text.clear();
  EXPECT_EQ(LayoutMessageDialog(m, d, 1000).text.Width(), kNewLabelSize.width);
}

TEST(InputLayoutFormula, Table) {
  struct Case {
    const char* shows;
    int prompt_line, screen;
    int client_width;
  } widths[] = {
      {"short prompt keeps 360", 200, 1920, 360},
      {"exactly 312 still fits", 312, 1920, 360},
      {"longer prompt widens", 400, 1920, 448},
      {"but to two fifths of the screen", 900, 1920, 768},
      {"a small screen can cut below 360", 900, 800, 320},
  };
  for (const Case& c : widths)
    EXPECT_EQ(InputClientWidth(c.prompt_line, c.screen), c.client_width) << c.shows;

  const InputLayout l = LayoutInput(360, 13, 21);
  EXPECT_EQ(l.prompt, (Rect{24, 20, 336, 33}));
  EXPECT_EQ(l.edit, (Rect{24, 55, 336, 76}));
  EXPECT_EQ(l.ok, (Rect{61, 94, 173, 122}));
  EXPECT_EQ(l.cancel, (Rect{187, 94, 299, 122}));
  EXPECT_EQ(l.client, (Size{360, 136}));
}

TEST(InputLayoutFormula, PromptWrapsAtTheWidenedWidth) {
  const FontMetrics m = headless::TestFontMetrics(Font{}, 96);
  auto words = [](int n) {
    std::string s = "abcd";  // 24 pixels, then 27 per " abcd"
    for (int i = 1; i < n; ++i) s += " abcd";
    return s;
  };
  // 12 words: 321 + 48 = 369 wide, one line.
  InputLayout l = LayoutInputDialog(m, words(12), 1000);
  EXPECT_EQ(l.client.width, 369);
  EXPECT_EQ(l.prompt, (Rect{24, 20, 345, 34}));
  EXPECT_EQ(l.edit, (Rect{24, 56, 345, 78})) << "22 below, 14 + 8 high";
  // 14 words: 375 + 48 is more than two fifths of 1000: the client is 400
  // and the prompt wraps at 352 into two lines.
  l = LayoutInputDialog(m, words(14), 1000);
  EXPECT_EQ(l.client.width, 400);
  EXPECT_EQ(l.prompt, (Rect{24, 20, 376, 48}));
  EXPECT_EQ(l.edit.top, 70);
  // Only the first line counts for the width.
  EXPECT_EQ(LayoutInputDialog(m, "abcd\r" + words(20), 1000).client.width, 360);
}

}  // namespace
}  // namespace velor::ui
