/*
 * Checks the message box from two sides: by examining the MessageDialog that MessageBoxDialog
 * builds from the flags, and by calling MessageBox itself with key presses supplied by a Headless
 * object. The presses are queued before each call, because the call returns only once one of them
 * has chosen a button. Placement is tested apart from any dialog, as plain arithmetic on
 * rectangles through CentredInside.
 */
#include <gtest/gtest.h>

#include "ui/dialogs.h"
#include "ui/geometry.h"
#include "ui/headless/headless.h"

namespace velor::ui {
namespace {

using headless::Answer;
using headless::Key;

// How MessageBox turns MB_ flags into a dialog, and what each key then gives.
TEST(MessageBox, ButtonSetTable) {
  struct Case {
    const char* shows;
    unsigned flags;
    std::vector<int> results;  // buttons, in order
    int focus;                 // result of the focused (and default) button
    int on_escape;             // 0: Esc does nothing
    MessageIcon icon;
  } cases[] = {
      {"OK alone: Esc gives OK", MB_OK, {IDOK}, IDOK, IDOK, MessageIcon::None},
      {"OK Cancel",
       MB_OKCANCEL | MB_ICONEXCLAMATION,
       {IDOK, IDCANCEL},
       IDOK,
       IDCANCEL,
       MessageIcon::Exclamation},
      {"Abort Retry Ignore: no Esc",
       MB_ABORTRETRYIGNORE | MB_ICONHAND,
       {IDABORT, IDRETRY, IDIGNORE},
       IDABORT,
       0,
       MessageIcon::Error},
      {"Yes No Cancel, third default",
       MB_YESNOCANCEL | MB_DEFBUTTON3,
       {IDYES, IDNO, IDCANCEL},
       IDCANCEL,
       IDCANCEL,
       MessageIcon::None},
      {"Yes No, No focused: no Esc",
       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
       {IDYES, IDNO},
       IDNO,
       0,
       MessageIcon::Question},
      {"Retry Cancel",
       MB_RETRYCANCEL | MB_ICONASTERISK,
       {IDRETRY, IDCANCEL},
       IDRETRY,
       IDCANCEL,
       MessageIcon::Information},
      {"a default past the buttons is the first",
       MB_OK | MB_DEFBUTTON3,
       {IDOK},
       IDOK,
       IDOK,
       MessageIcon::None},
  };
  for (const Case& c : cases) {
    MessageDialog d = MessageBoxDialog("texto", "Atención", c.flags);
    std::vector<int> results;
    for (const auto& b : d.buttons) {
      results.push_back(b.result);
      EXPECT_EQ(ButtonCaption(b.result), b.caption) << c.shows;
    }
    EXPECT_EQ(c.results, results) << c.shows;
    EXPECT_EQ(c.icon, d.icon) << c.shows;
    // An ASSERT rather than an EXPECT, since the next line uses the value as an index and -1 would
    // read before the first button.
    ASSERT_GE(d.focus_button, 0) << c.shows;
    EXPECT_EQ(c.focus, d.buttons[d.focus_button].result) << c.shows;
    EXPECT_EQ(d.focus_button, d.default_button) << c.shows;
    // A negative cancel_button means that no button answers Esc; it maps to 0, which is none of
    // the button results in the table.
    EXPECT_EQ(c.on_escape, d.cancel_button < 0 ? 0 : d.buttons[d.cancel_button].result) << c.shows;

    // Through the headless platform: Enter gives the focused button, and Esc
    // either the cancel button or nothing (the box then waits for Enter).
    headless::Headless ui;
    ui.Queue(Answer::Press(Key::Enter));
    EXPECT_EQ(c.focus, MessageBox("texto", "Atención", c.flags)) << c.shows;
    ui.Queue(Answer::Press(Key::Escape));
    ui.Queue(Answer::Press(Key::Enter));
    // With a cancel button, Esc ends the call and Enter stays queued. For Abort Retry Ignore, Esc
    // is used up without closing the box, so Enter then gives IDABORT and nothing is left.
    EXPECT_EQ(c.on_escape ? c.on_escape : c.focus, MessageBox("texto", "Atención", c.flags))
        << c.shows;
    EXPECT_EQ(c.on_escape ? 1u : 0u, ui.PendingAnswers()) << c.shows;  // Enter left over
  }
}

TEST(MessageBox, SpanishCaptions) {
  MessageDialog d = MessageBoxDialog("t", "c", MB_YESNOCANCEL);
  // The expected í is the single byte 0xED of code page 1252, not the two bytes it takes in UTF-8.
  EXPECT_EQ("&S\xED", d.buttons[0].caption);
  EXPECT_EQ("&No", d.buttons[1].caption);
  EXPECT_EQ("Cancelar", d.buttons[2].caption);
  EXPECT_EQ("Aceptar", ButtonCaption(IDOK));
}

// One Headless serves all the calls, so each call must use up exactly its own answers; a press
// left over would go to the next box and change its result.
TEST(MessageBox, TabMovesTheFocusAndAltPressesTheMnemonic) {
  headless::Headless ui;
  ui.Queue(Answer::Press(Key::Tab));
  ui.Queue(Answer::Press(Key::Enter));
  EXPECT_EQ(IDNO, MessageBox("t", "c", MB_YESNOCANCEL));
  // Focus starts on Yes, so three tabs over three buttons pass No and Cancel and come back to Yes.
  ui.Queue(Answer::Press(Key::Tab));
  ui.Queue(Answer::Press(Key::Tab));
  ui.Queue(Answer::Press(Key::Tab));  // wraps round to Yes
  ui.Queue(Answer::Press(Key::Space));
  EXPECT_EQ(IDYES, MessageBox("t", "c", MB_YESNOCANCEL));
  ui.Queue(Answer::Alt('N'));
  EXPECT_EQ(IDNO, MessageBox("t", "c", MB_YESNO));
  ui.Queue(Answer::Alt('x'));  // no such mnemonic: nothing happens
  ui.Queue(Answer::Alt('r'));
  EXPECT_EQ(IDRETRY, MessageBox("t", "c", MB_ABORTRETRYIGNORE));
}

TEST(MessageBox, PlacedOnTheActiveWindowInsideTheWorkArea) {
  const Rect work{0, 0, 1000, 700};
  struct Case {
    const char* shows;
    Rect active;
    Point expected;
  } cases[] = {
      {"centred over the window", {100, 100, 500, 400}, {200, 200}},
      {"near the right edge: moved left to it", {850, 100, 1000, 300}, {800, 150}},
      {"under a top task bar: moved down to it", {0, -100, 400, 0}, {100, 0}},
      {"off the left: moved right", {-300, 300, -100, 400}, {0, 300}},
  };
  // In the first case the window's centre is (300, 250); taking off half of 200 by 100 gives (200,
  // 200). In the second the centred left would be 825, putting the right edge at 1025, so it moves
  // back to 800.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CentredInside({200, 100}, c.active, work)) << c.shows;
}

}  // namespace
}  // namespace velor::ui
