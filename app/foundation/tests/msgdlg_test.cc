// The message and input dialogs on the headless platform: button sets and
// their keys, the boxes built on them, fatal errors, the text and integer
// prompts.
#include "foundation/msgdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "raised.h"
#include "ui/headless/headless.h"

namespace velor::foundation {
namespace {

using ui::headless::Answer;
using ui::headless::Headless;
using ui::headless::Key;

// Converts a UTF-8 literal to the Windows-1252 bytes that the dialogs hold. Expected texts with
// accents need it because the comparisons are byte by byte.
std::string A(const char* utf8) {
  return codepage::FromUtf8(codepage::Page::Cp1252, utf8);
}

TEST(MsgDlg, ButtonSetTable) {
  struct Case {
    const char* shows;
    std::vector<int> numbers;
    // A button number from the list, not a position: 5 in {4, 5, 6} focuses the middle button,
    // whose result is 4. The value 99 matches no button, which leaves Enter to the default button
    // if there is one.
    int focus;
    std::vector<int> results;  // the buttons, in order
    int on_enter;              // result Enter gives (0: nothing)
    int on_escape;             // result Esc gives (0: nothing)
  } cases[] = {
      {"Yes No Cancel: Yes default, only Cancel cancels", {0, 1, 3}, 99, {6, 7, 2}, 6, 2},
      {"focus on No: Enter presses it", {0, 1, 3}, 1, {6, 7, 2}, 7, 2},
      {"OK alone: Enter and Esc", {2}, 2, {1}, 1, 1},
      {"Yes No: No cancels without Cancel", {0, 1}, 0, {6, 7}, 6, 7},
      {"Yes OK: only OK is default, and it cancels", {0, 2}, 99, {6, 1}, 1, 1},
      {"OK Cancel", {2, 3}, 99, {1, 2}, 1, 2},
      {"No OK: the first cancel button answers Esc", {1, 2}, 99, {7, 1}, 1, 7},
      {"Abort Retry Ignore: no default, no cancel", {4, 5, 6}, 99, {3, 4, 5}, 0, 0},
      {"focus alone gives Enter a button", {4, 5, 6}, 5, {3, 4, 5}, 4, 0},
      {"repeats make one button, unknown numbers none",
       {7, 8, 7, 9, 10, 11, -1},
       99,
       {8, 44, 45, 46},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Headless gui;
    // Builds the dialog without showing it, so the buttons can be inspected. The same arguments
    // are then passed to MsgDlg, which does show it.
    const TMsgDlg dlg = CreateMsgDlg("Prueba", "Texto", mkQuestion, c.numbers, c.focus);
    std::vector<int> results;
    for (const auto& b : dlg.dialog.buttons) results.push_back(b.result);
    EXPECT_EQ(results, c.results);
    for (const auto& [key, expected] :
         {std::pair{Key::Enter, c.on_enter}, std::pair{Key::Escape, c.on_escape}}) {
      gui.Queue(Answer::Press(key));
      // A key that presses nothing leaves the box open, so a second answer must close it. For
      // Abort Retry Ignore without focus, Enter is ignored and the last button then gives 5, which
      // is what the check below expects.
      if (expected == 0) gui.Queue(Answer::Button(dlg.dialog.buttons.back().caption));
      const int result = MsgDlg("Prueba", "Texto", mkQuestion, c.numbers, c.focus);
      EXPECT_EQ(result, expected ? expected : c.results.back());
    }
    // Proves that every queued answer was used: an ignored key still takes its answer, and a key
    // that closes the box needs no second one.
    EXPECT_EQ(gui.PendingAnswers(), 0u);
  }
}

TEST(MsgDlg, CaptionsFromTheStringTable) {
  Headless gui;
  // Asks for all eleven known numbers at once, so the captions come back in number order.
  const TMsgDlg dlg = CreateMsgDlg("X", "Y", mkNone, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0);
  std::vector<std::string> captions;
  for (const auto& b : dlg.dialog.buttons) captions.push_back(b.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{A("&Sí"), "&No", "Aceptar", "Cancelar", "&Abortar",
                                                "&Reintentar", "&Ignorar", "&Todo", "Ayuda",
                                                A("Sí a Todo"), "No a Todo"}));
  EXPECT_EQ(dlg.dialog.icon, ui::MessageIcon::None);
  // Alt+letter presses the button of that mnemonic.
  gui.Queue(Answer::Alt('r'));
  // The R belongs to "&Reintentar", so the mnemonic wins although the focus is on button 4,
  // Abortar.
  EXPECT_EQ(MsgDlg("X", "Y", mkError, {4, 5, 6}, 4), mrRetry);
}

TEST(MsgDlg, NoTitleKindsWidthPlacementAndCursor) {
  Headless gui;
  // The caption "@notit" is a marker, not a title: it removes the caption bar and leaves the
  // caption empty.
  TMsgDlg dlg = CreateMsgDlg("@notit", "Y", mkExclamation, {2}, 2);
  EXPECT_FALSE(dlg.dialog.caption_bar);
  EXPECT_EQ(dlg.dialog.caption, "");
  EXPECT_EQ(dlg.dialog.icon, ui::MessageIcon::Exclamation);
  EXPECT_TRUE(CreateMsgDlg("Aviso", "Y", 2, {2}, 2).dialog.caption_bar);
  EXPECT_EQ(CreateMsgDlg("Aviso", "Y", 7, {2}, 2).dialog.icon, ui::MessageIcon::None)
      << "a kind outside 0..4 shows no icon";

  // The width applies to dialogs created after the call. A negative value becomes 0, so the test
  // also ends with the default width in force for whatever runs next.
  SetMsgDlgWidth(120);
  EXPECT_EQ(CreateMsgDlg("A", "B", 2, {2}, 2).dialog.text_width, 120);
  SetMsgDlgWidth(-5);
  EXPECT_EQ(CreateMsgDlg("A", "B", 2, {2}, 2).dialog.text_width, 0) << "0: half the screen";

  // A busy cursor is set first so that a restore can be told from a plain reset to the default.
  // Each box switches to Default while it is shown and back afterwards, giving the two pairs in
  // the history below.
  gui.SetCursor(ui::Cursor::HourGlass);
  gui.Queue(Answer::Press(Key::Enter));
  MsgDlgPos("A", "B", 2, {2}, 2, 0, 40, 50);
  gui.Queue(Answer::Press(Key::Enter));
  // An x of -1 discards the whole position, including the valid y of 50, and the box is centred
  // instead.
  MsgDlgPos("A", "B", 2, {2}, 2, 0, -1, 50);
  ASSERT_EQ(gui.Dialogs().size(), 2u);
  EXPECT_EQ(gui.Dialogs()[0].message.position, (ui::Point{40, 50}));
  EXPECT_EQ(gui.Dialogs()[1].message.position, std::nullopt);
  EXPECT_TRUE(gui.Dialogs()[1].message.centre_on_screen);
  EXPECT_EQ(gui.GetCursor(), ui::Cursor::HourGlass) << "the cursor comes back";
  EXPECT_EQ(
      gui.CursorHistory(),
      (std::vector<ui::Cursor>{ui::Cursor::HourGlass, ui::Cursor::Default, ui::Cursor::HourGlass,
                               ui::Cursor::Default, ui::Cursor::HourGlass}));
  EXPECT_GE(gui.Pumps(), 2) << "pending events run after each box";
}

TEST(MsgDlg, LayoutAtTheScreenMetrics) {
  Headless gui;  // test font: "Hola" is 21 pixels, 14 high at 8 points
  const TMsgDlg dlg = CreateMsgDlg("A", "Hola", mkQuestion, {0, 1}, 0);
  // The text starts 20 pixels right of the icon (52 + 20 = 72) and is 21 wide, ending at 93. Its
  // 14 pixels are centred on the 32-pixel icon: 20 + (32 - 14) / 2 = 29.
  EXPECT_EQ(dlg.layout.text, (ui::Rect{72, 29, 93, 43}));
  EXPECT_EQ(dlg.layout.icon, (ui::Rect{20, 20, 52, 52}));
  EXPECT_EQ(dlg.layout.client, (ui::Size{288, 114}));
  ASSERT_EQ(dlg.layout.buttons.size(), 2u);
  // The button is 112 by 28 and starts 20 pixels below the icon. It leaves 25 pixels to the right
  // edge of the 288-pixel client area and 14 below.
  EXPECT_EQ(dlg.layout.buttons[1], (ui::Rect{151, 72, 263, 100}));
}

TEST(MsgDlg, InfoErrorAndConfirmBoxes) {
  Headless gui;
  gui.Queue(Answer::Press(Key::Escape));
  InfoBox("Aviso", A("Línea 1\\nLínea 2").c_str());
  gui.Queue(Answer::Press(Key::Enter));
  // A null caption gives the error box the title "Error".
  ErrorBox(nullptr, "Mal");
  gui.Queue(Answer::Press(Key::Enter));
  ErrorBoxResFmt("Fallo", 5043, {"x1"});
  gui.Queue(Answer::Press(Key::Enter));
  InfoBoxFmt(nullptr, "%d de %d", {3, 7});
  gui.Queue(Answer::Press(Key::Enter));
  ErrorBoxRes(nullptr, 5081);
  gui.Queue(Answer::Press(Key::Enter));
  // The backslash and n arrive through the argument, not the stored message, and must still turn
  // into a carriage return.
  InfoBoxResFmt("Aviso", 5043, {"a\\nb"});
  ASSERT_EQ(gui.Dialogs().size(), 6u);

  const ui::MessageDialog& info = gui.Dialogs()[0].message;
  EXPECT_EQ(info.text, A("Línea 1\rLínea 2"));
  EXPECT_EQ(info.icon, ui::MessageIcon::Information);
  EXPECT_EQ(gui.Dialogs()[0].result, mrOk);
  const ui::MessageDialog& error = gui.Dialogs()[1].message;
  EXPECT_EQ(error.caption, "Error");
  EXPECT_EQ(error.icon, ui::MessageIcon::Error);
  ASSERT_EQ(error.buttons.size(), 1u);
  EXPECT_EQ(error.buttons[0].caption, "Aceptar");
  EXPECT_EQ(gui.Dialogs()[2].caption, "Fallo");
  EXPECT_EQ(gui.Dialogs()[2].text, A("Valor numérico 'x1' incorrecto"));
  EXPECT_EQ(gui.Dialogs()[3].text, "3 de 7");
  EXPECT_EQ(gui.Dialogs()[4].caption, "Error");
  EXPECT_EQ(gui.Dialogs()[4].text, "Falso");
  EXPECT_EQ(gui.Dialogs()[4].message.icon, ui::MessageIcon::Error);
  EXPECT_EQ(gui.Dialogs()[5].caption, "Aviso");
  EXPECT_EQ(gui.Dialogs()[5].text, A("Valor numérico 'a\rb' incorrecto"));
  EXPECT_EQ(gui.Dialogs()[5].message.icon, ui::MessageIcon::Information);
  // Three of the six boxes are error boxes; the information boxes stay silent.
  EXPECT_EQ(gui.Beeps(), 3) << "error boxes beep";

  struct Case {
    bool yes_focused;
    Answer answer;
    bool expected;
  } cases[] = {
      {true, Answer::Press(Key::Enter), true},
      {false, Answer::Press(Key::Enter), false},
      {true, Answer::Press(Key::Escape), false},
      {false, Answer::Alt('s'), true},
  };
  // Enter follows the focus, but Escape answers no even with Yes focused, and Alt+S answers yes
  // even with No focused, through the mnemonic of "&Sí".
  for (const Case& c : cases) {
    gui.Queue(c.answer);
    EXPECT_EQ(ConfirmStr(c.yes_focused, "Pregunta", TString("A\\nB")), c.expected);
    EXPECT_EQ(gui.Dialogs().back().message.icon, ui::MessageIcon::Question);
    EXPECT_EQ(gui.Dialogs().back().text, "A\rB");
  }
  gui.Queue(Answer::Result(mrYes));
  EXPECT_TRUE(ConfirmResFmt(false, "Pregunta", 5043, {"7"}));
}

// Thrown by the exit handler to leave FatalError by unwinding, so the test can read the code and
// go on running.
struct ExitCalled {
  int code;
};

TEST(FatalError, RaiseModeRaisesTheText) {
  Headless gui;
  SetFatalErrorRaise(true);
  if (auto e = Raised<Exception>([&] { FatalError(3, "Base de datos rota"); })) {
    EXPECT_EQ(e->Message(), "Base de datos rota");
  }
  // Raise mode stays on until switched off, and the fatal error tests that follow need the path
  // that shows a box.
  SetFatalErrorRaise(false);
  EXPECT_TRUE(gui.Dialogs().empty());
}

TEST(FatalError, ShowsTerminatesAndExitsThroughTheLayer) {
  Headless gui;
  // Has to be installed before the fatal error; with no handler the process itself ends, as the
  // death test shows.
  gui.SetExitHandler([](int code) { throw ExitCalled{code}; });
  gui.Queue(Answer::Press(Key::Enter));
  try {
    FatalErrorResFmt(2, 5043, {"abc\\nx"});
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.code, 2);
  }
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  EXPECT_EQ(gui.Dialogs()[0].caption, "Error");
  EXPECT_EQ(gui.Dialogs()[0].text, A("Valor numérico 'abc\rx' incorrecto"));
  EXPECT_TRUE(gui.Terminated());
  EXPECT_EQ(gui.Beeps(), 1);
}

TEST(FatalErrorDeathTest, EndsTheProcessWithTheCode) {
  // The statement runs in a child process, so the platform and its queued answer are set up inside
  // it. No exit handler is installed here, which lets the exit code reach the system.
  EXPECT_EXIT(
      {
        Headless gui;
        gui.Queue(Answer::Press(Key::Enter));
        FatalError(7, "fin");
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(InputQuery, FlagsAndBuffer) {
  struct Case {
    const char* shows;
    // Bits that add up: 3 is 1 and 2 together. Bit 2 refuses an empty answer, and under 3 the
    // blanks are collapsed before that test, so three blanks count as empty.
    unsigned flags;
    Answer answer;
    bool expected;
    // A refused empty answer still overwrites the buffer with nothing; a cancelled dialog leaves
    // it alone. Both return false, so the buffer tells them apart.
    std::string buffer;
  } cases[] = {
      {"three blanks collapse to nothing: false", 3, Answer::Type("   "), false, ""},
      {"inner blanks collapse", 3, Answer::Type("uno   dos"), true, "uno dos"},
      {"without flags blanks stay", 0, Answer::Type("  a  "), true, "  a  "},
      {"empty accepted without flag 2", 1, Answer::Type(""), true, ""},
      {"empty refused with flag 2", 2, Answer::Type(""), false, ""},
      {"Enter keeps the initial text", 3, Answer::Press(Key::Enter), true, "inicial"},
      {"cancel leaves the buffer", 3, Answer::Press(Key::Escape), false, "antes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Headless gui;
    gui.Queue(c.answer);
    // Differs from the initial text, so the checks can tell an untouched buffer from one that
    // received the prompt's starting value.
    std::string buffer = "antes";
    EXPECT_EQ(InputQueryEx("Buscar", "Texto:", "inicial", buffer, 40, c.flags), c.expected);
    EXPECT_EQ(buffer, c.buffer);
    ASSERT_EQ(gui.Dialogs().size(), 1u);
    const ui::InputDialog& d = gui.Dialogs()[0].input;
    EXPECT_EQ(d.caption, "Buscar");
    EXPECT_EQ(d.prompt, "Texto:");
    EXPECT_EQ(d.initial, "inicial");
    EXPECT_EQ(d.ok_caption, "Aceptar");
    EXPECT_EQ(d.cancel_caption, "Cancelar");
    EXPECT_TRUE(d.centre_on_screen);
  }
}

TEST(InputQuery, MaxLengthOutsideTheRangeIs255) {
  Headless gui;
  std::string buffer;
  // Lengths from 1 to 255 are used as given and anything else becomes 255. The pass with 1 cuts
  // the answer short, but the last pass uses 255 and leaves the full "abc" for the check after the
  // loop.
  for (auto [given, used] : {std::pair{0, 255}, {300, 255}, {-1, 255}, {1, 1}, {255, 255}}) {
    gui.Queue(Answer::Type("abc"));
    InputQuery("c", "p", "", buffer, given);
    EXPECT_EQ(gui.Dialogs().back().input.max_length, used) << given;
  }
  EXPECT_EQ(buffer, "abc");
  gui.Queue(Answer::Type("abcdef"));
  InputQuery("c", "p", "", buffer, 4);
  EXPECT_EQ(buffer, "abcd");
}

TEST(InputInteger, AsksAgainUntilValidOrCancelled) {
  Headless gui;
  int value = 99;
  // A bad number, the error box, then cancel.
  gui.Queue(Answer::Type("12x"));
  gui.Queue(Answer::Press(Key::Enter));
  gui.Queue(Answer::Press(Key::Escape));
  EXPECT_FALSE(InputIntegerEx("Buscar", "Cap:", value, 7, true));
  // The failed conversion stores 0, and cancelling the second prompt does not bring back the 99
  // from before the call.
  EXPECT_EQ(value, 0) << "a bad number sets 0";
  ASSERT_EQ(gui.Dialogs().size(), 3u);
  EXPECT_EQ(gui.Dialogs()[0].input.initial, "7");
  EXPECT_EQ(gui.Dialogs()[0].input.max_length, 8);
  EXPECT_EQ(gui.Dialogs()[1].text, A("Valor numérico '12x' incorrecto"));
  EXPECT_EQ(gui.Dialogs()[1].message.icon, ui::MessageIcon::Error);
  EXPECT_EQ(gui.Dialogs()[2].kind, ui::headless::DialogKind::Input);

  // The accepted range is that of a signed 16-bit integer, so 32768 fails by one. Both $ and 0x
  // introduce hexadecimal: $1F is 16 + 15 = 31. The eight digits of 99999999 just fit the prompt's
  // length limit, so they are refused for their value.
  struct Case {
    const char* typed;
    bool valid;
    int value;
  } cases[] = {{"-32768", true, -32768}, {"32767", true, 32767}, {"+12", true, 12},
               {"$1F", true, 31},        {"0x10", true, 16},     {"32768", false, 0},
               {"-40000", false, 0},     {"99999999", false, 0}, {"1 2", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gui.Queue(Answer::Type(c.typed));
    if (!c.valid) {
      gui.Queue(Answer::Press(Key::Enter));  // the error box
      // Once the error box is closed the prompt returns, and this valid answer ends the loop. That
      // is why the invalid cases expect true and 5.
      gui.Queue(Answer::Type("5"));
    }
    // No case expects -1, so a call that failed to store its result would show.
    value = -1;
    EXPECT_TRUE(InputInteger("Buscar", "Cap:", value));
    EXPECT_EQ(value, c.valid ? c.value : 5);
    EXPECT_EQ(gui.Dialogs().back().input.initial, "") << "no start text";
  }
  // Blanks alone count as an empty answer, which ends the prompt with false at once. No error box
  // appears, so no further answer is queued.
  gui.Queue(Answer::Type("   "));
  EXPECT_FALSE(InputInteger("Buscar", "Cap:", value)) << "an empty answer";
}

}  // namespace
}  // namespace velor::foundation
