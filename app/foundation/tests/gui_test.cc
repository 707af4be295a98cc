// What the foundation shows through the GUI layer, recorded by the headless
// platform: the surplus-argument box of vtprintf, the storage box, TString's
// information box, text measuring and the locale's separators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "foundation/textwidth.h"
#include "foundation/tstring.h"
#include "foundation/vtprintf.h"
#include "ui/headless/headless.h"

namespace velor::foundation {
namespace {

using ui::headless::Answer;
using ui::headless::Headless;

// Three arguments meet two conversions, so one is left over. The output is finished first and the
// leftover is then reported in a box that quotes the format itself, not the formatted text. The
// answer is queued before SetFmt because the box is answered while that call is still running.
TEST(GuiBoxes, SurplusArgumentsShowAnErrorBoxAfterTheOutput) {
  Headless gui;
  gui.Queue(Answer::Result(ui::IDOK));
  TString s;
  s.SetFmt("%d-%d", {1, 2, 3});
  EXPECT_EQ(s.Str(), "1-2") << "the output stays as written";
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  const ui::MessageDialog& box = gui.Dialogs()[0].message;
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "vtprintf( '%d-%d' )\n\nsobran 1 argumento(s)");
  EXPECT_EQ(box.icon, ui::MessageIcon::Error);
  ASSERT_EQ(box.buttons.size(), 1u);
  EXPECT_EQ(box.buttons[0].caption, "Aceptar");
  EXPECT_EQ(box.default_button, 0);
  EXPECT_EQ(box.cancel_button, 0);
  EXPECT_EQ(gui.Beeps(), 1);
}

TEST(GuiBoxes, NoBoxWhenEveryArgumentIsTakenOrTheSinkStops) {
  Headless gui;
  char small[3];
  // The text alone overruns the three bytes, so formatting stops with 1 still untaken. An argument
  // left because the sink was full must not count as surplus.
  vtsnprintf(small, sizeof small, "%s %d", {"abcdef", 1});  // cut before %d
  TString s;
  s.SetFmt("%d", {1});
  EXPECT_TRUE(gui.Dialogs().empty());
}

TEST(GuiBoxes, StorageDyingWhileStillSharedShowsBox5020) {
  Headless gui;
  gui.Queue(Answer::Press(ui::headless::Key::Enter));
  auto* storage = new TBaseString;
  storage->Reserve(10);
  // Pretends that a second owner exists, so the delete below destroys storage whose count is still
  // above 1.
  storage->refCount = 2;
  char* block = storage->data;
  delete storage;
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  EXPECT_EQ(gui.Dialogs()[0].message.text, "TBaseString.Destroy: RefCounf > 1");
  EXPECT_EQ(gui.Dialogs()[0].message.caption, "Error");
  std::free(block);  // the block was kept for the other owner
}

TEST(GuiBoxes, ShowInfoUsesTheInformationBox) {
  Headless gui;
  gui.Queue(Answer::Press(ui::headless::Key::Escape));
  // The doubled backslash puts a backslash and an n, two characters, into the string. The box is
  // expected to show them as a single carriage return.
  TString s(codepage::Ansi("Línea 1\\nLínea 2").c_str());
  s.ShowInfo("Aviso");
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  const ui::MessageDialog& box = gui.Dialogs()[0].message;
  EXPECT_EQ(box.caption, "Aviso");
  EXPECT_EQ(box.text, std::string(codepage::Ansi("Línea 1\rLínea 2").view()));
  EXPECT_EQ(box.icon, ui::MessageIcon::Information);
  EXPECT_EQ(gui.Dialogs()[0].result, ui::IDOK) << "Esc closes a box with Aceptar alone";
  EXPECT_EQ(gui.Beeps(), 0);
}

TEST(TextWidthLine, StopsAtLineBreaksAndCount) {
  Headless gui;
  ui::Canvas& canvas = gui.ScreenCanvas();
  canvas.SetFont(ui::Font{});  // MS Sans Serif 8: ordinary bytes 6 pixels
  const int w = canvas.TextWidth("a");
  ASSERT_GT(w, 0);
  // A count of 0 sets no limit, so the break ends the line. With "ab\ncdef" and a count of 5, the
  // break at index 2 comes first and gives two widths.
  EXPECT_EQ(TextWidthLine(&canvas, "abc\rdef", 0), 3 * w);
  EXPECT_EQ(TextWidthLine(&canvas, "abc\ndef", 0), 3 * w);
  EXPECT_EQ(TextWidthLine(&canvas, "abcdef", 2), 2 * w);
  EXPECT_EQ(TextWidthLine(&canvas, "ab\ncdef", 5), 2 * w);
  EXPECT_EQ(TextWidthLine(&canvas, "", 0), 0);
  EXPECT_EQ(TextWidthLine(&canvas, nullptr, 0), 0);
  EXPECT_EQ(TextWidthLine(nullptr, "abc", 0), 0);
  std::string wide(20000, 'a');
  // 20000 letters of 6 pixels make 120000. Wrapped to 16 bits that would be 54464, which is why
  // the exact limit is checked.
  EXPECT_EQ(TextWidthLine(&canvas, wide.c_str(), 0), 65535) << "clamped, not wrapped";
}

TEST(FormatSettings, TakenFromThePlatformLocale) {
  Headless gui;
  char old = DecimalSeparator();
  gui.SetLocale({',', '.'});
  // The separators change when this is called, so the locale has to be set first.
  SetSeparatorsFromPlatform();
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(ThousandSeparator(), '.');
  EXPECT_EQ(VtFormat("%f", {1.5}), "1,50");
  SetDecimalSeparator(old);
}

}  // namespace
}  // namespace velor::foundation
