// The window utilities on the headless platform: message boxes, placing
// windows, captions, the fixed-width number field, accent folding, the user
// chosen on the command line and the shell opens.
#include "ui/xwutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;
using codepage::Ansi;
using ui::Rect;
using ui::WindowPlacement;
using ui::WindowState;
using ui::headless::Answer;
using ui::headless::Headless;
using ui::headless::Key;

// The box is modal, so its answer has to be queued before the call that opens it. What the box was
// given is read back from gui afterwards.
TEST(WindowUtilities, CenteredMessageBoxAnswersWithTheButtonPressed) {
  Headless gui;
  gui.Queue(Answer::Button("No"));
  EXPECT_EQ(CenteredMessageBox("Texto", Ansi("Atención"), ui::MB_YESNO | ui::MB_ICONQUESTION),
            ui::IDNO);
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  const ui::MessageDialog& box = gui.Dialogs()[0].message;
  EXPECT_EQ(box.text, "Texto");
  EXPECT_EQ(box.caption, std::string(Ansi("Atención")));
  EXPECT_EQ(box.icon, ui::MessageIcon::Question);
  EXPECT_FALSE(box.position) << "the layer centres it on the active window";
}

// GetWorkArea takes the first area listed, so the second monitor of the top-bar case has no say.
// With an empty list it falls back to the whole screen.
TEST(WindowUtilities, WorkAreaIsTheScreenLessItsTaskBar) {
  Headless gui;
  struct Case {
    const char* bar;
    std::vector<Rect> areas;  // the desktop's available geometry, primary first
    Rect expected;
  } cases[] = {
      {"at the bottom", {{0, 0, 1280, 994}}, {0, 0, 1280, 994}},
      {"at the top", {{0, 30, 1280, 1024}, {1280, 0, 2560, 1000}}, {0, 30, 1280, 1024}},
      {"at the left", {{60, 0, 1280, 1024}}, {60, 0, 1280, 1024}},
      {"at the right", {{0, 0, 1220, 1024}}, {0, 0, 1220, 1024}},
      {"none known", {}, {0, 0, 1280, 1024}},
  };
  for (const Case& c : cases) {
    gui.SetScreen({0, 0, 1280, 1024}, c.areas);
    Rect r{1, 2, 3, 4};
    GetWorkArea(r);
    EXPECT_EQ(r, c.expected) << c.bar;
  }
}

// Centring uses the full 1000 x 700 screen, not the work area 660 high. The first window is 301 x
// 201: (1000 - 301) / 2 = 349 and (700 - 201) / 2 = 249, where the work area would give a top of
// 229. Nothing is clamped, so a window 1200 wide starts at -100.
TEST(WindowUtilities, CenterOnScreenMovesOnlyNormalWindows) {
  Headless gui;
  gui.SetScreen({0, 0, 1000, 700}, {{0, 0, 1000, 660}});
  struct Case {
    WindowPlacement start;
    Rect expected;
  } cases[] = {
      {{{10, 10, 311, 211}, WindowState::Normal}, {349, 249, 650, 450}},   // halves truncated
      {{{0, 0, 1200, 100}, WindowState::Normal}, {-100, 300, 1100, 400}},  // wider than the screen
      {{{10, 10, 310, 210}, WindowState::Minimized}, {10, 10, 310, 210}},
      {{{10, 10, 310, 210}, WindowState::Maximized}, {10, 10, 310, 210}},
  };
  for (const Case& c : cases) {
    const ui::WindowHandle form = gui.AddWindow(c.start);
    CenterOnScreen(form);
    const auto now = gui.GetWindowPlacement(form);
    EXPECT_EQ(now->normal, c.expected);
    EXPECT_EQ(now->state, c.start.state);
  }
  CenterOnScreen(0xBAD);  // unknown handles are left alone
}

// The form, 200 x 100, goes over the middle of the other window if it then lies wholly on the
// screen; otherwise it is centred on the screen, not pushed back to the edge. Over {0, 0, 150,
// 150} its left would be 75 - 100 = -25; over {850, 300, 1000, 400} its right would be 925 + 100 =
// 1025.
TEST(WindowUtilities, CenterOnActiveFormFallsBackToTheScreen) {
  const Rect form_rect{0, 0, 200, 100};
  const Rect on_screen{400, 300, 600, 400};  // (1000 - 200) / 2, (700 - 100) / 2
  struct Case {
    const char* shows;
    Rect active;  // empty: no active window
    bool showing;
    bool active_is_form;
    Rect expected;
  } cases[] = {
      {"centred over the active window", {100, 100, 500, 400}, true, false, {200, 200, 400, 300}},
      {"no active window", {}, true, false, on_screen},
      {"the active window is the form", {100, 100, 500, 400}, true, true, on_screen},
      {"the active window is hidden", {100, 100, 500, 400}, false, false, on_screen},
      {"left would be below 0 at the top-left corner", {0, 0, 150, 150}, true, false, on_screen},
      {"top would be below 0", {300, 0, 700, 60}, true, false, on_screen},
      {"right would pass the screen", {850, 300, 1000, 400}, true, false, on_screen},
      {"bottom would pass the screen", {300, 650, 700, 700}, true, false, on_screen},
      {"touching the top-left corner still fits", {0, 0, 200, 100}, true, false, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    Headless gui;
    gui.SetScreen({0, 0, 1000, 700}, {{0, 0, 1000, 660}});
    // Starts at 5, 5, which no case expects, so a form that was not moved fails the check.
    const ui::WindowHandle form = gui.AddWindow({form_rect.MovedTo({5, 5}), WindowState::Normal});
    if (c.active_is_form)
      gui.SetActiveWindow(form);
    else if (!c.active.Empty()) {
      gui.SetActiveWindow(gui.AddWindow({c.active, WindowState::Normal}, c.showing));
    }
    CenterOnActiveForm(form);
    EXPECT_EQ(gui.GetWindowPlacement(form)->normal, c.expected) << c.shows;
    // The same rule over a window named instead of the active one.
    gui.SetWindowPlacement(form, {form_rect.MovedTo({5, 5}), WindowState::Normal});
    // Naming the form itself must count as having no window to centre over: centred on its own
    // rectangle it would land at 0, 0 instead of mid-screen.
    std::optional<ui::WindowInfo> over;
    if (c.active_is_form)
      over = ui::WindowInfo{form, form_rect, true};
    else if (!c.active.Empty())
      over = ui::WindowInfo{0x7777, c.active, c.showing};
    CenterOnForm(form, over);
    EXPECT_EQ(gui.GetWindowPlacement(form)->normal, c.expected) << c.shows << " (named)";
  }
}

// Only the minimised state is undone: a maximised window stays maximised, and both keep their
// normal rectangle. They are added hidden, so the last two checks prove that the call also shows
// them.
TEST(WindowUtilities, ShowRestoredRestoresMinimisedWindowsAndShowsThem) {
  Headless gui;
  const Rect r{10, 20, 110, 120};
  const ui::WindowHandle minimised = gui.AddWindow({r, WindowState::Minimized}, false);
  const ui::WindowHandle maximised = gui.AddWindow({r, WindowState::Maximized}, false);
  ShowRestored(minimised);
  ShowRestored(maximised);
  EXPECT_EQ(*gui.GetWindowPlacement(minimised), (WindowPlacement{r, WindowState::Normal}));
  EXPECT_EQ(*gui.GetWindowPlacement(maximised), (WindowPlacement{r, WindowState::Maximized}));
  EXPECT_TRUE(gui.Showing(minimised));
  EXPECT_TRUE(gui.Showing(maximised));
}

TEST(WindowUtilities, AppCaptionPutsTheTitleFirst) {
  // The title is shared by the whole process, so it is put back for the tests that follow.
  const std::string saved = ApplicationTitle();
  SetApplicationTitle("dbVelor");
  EXPECT_EQ(AppCaption("Textos"), "dbVelor - Textos");
  SetApplicationTitle(saved);
}

// The result is int_digits + decimals digits without a separator, padded with zeros on the left:
// 12.5 with 5 and 2 is 12.50, hence 0001250. It is false for a number too wide for the field or a
// text with a sign, and out is filled even then. Rounding follows the typed decimals: 2.675 gives
// 268, where a binary double, slightly below 2.675, would give 267. A carry may use a spare
// integer digit: 9.996 becomes 10.00, and 1000 still fits 2 and 2.
TEST(WindowUtilities, FormatFixedNumberUnderBothSeparators) {
  struct Case {
    char separator;
    const char* text;
    int int_digits;
    int decimals;
    const char* expected;
    bool exact;
  } cases[] = {
      {'.', "12.5", 5, 2, "0001250", true},
      {'.', "3,75", 3, 2, "00375", true},  // any first non-digit is the separator
      {'.', "", 4, 0, "0000", true},
      {'.', "abc", 2, 1, "000", true},  // no number: zeros
      {'.', "7", 3, 0, "007", true},
      {'.', "2.675", 1, 2, "268", true},  // rounded as typed, half away from zero
      {'.', "0.5", 1, 0, "1", true},
      {'.', "9.996", 2, 2, "1000", true},
      {'.', "1.5e2", 4, 1, "01500", true},
      {'.', "123456", 5, 2, "12345600", false},  // wider than the field: not cut
      {'.', "-5", 3, 0, "001", false},           // the sign became the separator: 0.5
      {'.', "+7", 2, 0, "01", false},
      {'.', "0.5", 0, 2, "050", false},  // no room for the integer zero
      {',', "1.5", 2, 1, "015", true},
      {',', "1,5", 2, 1, "015", true},
      {',', "12,345", 3, 2, "01235", true},
  };
  for (const Case& c : cases) {
    // The separator is a process-wide setting; the reset after the loop keeps the last case's
    // comma from other tests.
    foundation::SetDecimalSeparator(c.separator);
    std::string out = "old";
    EXPECT_EQ(FormatFixedNumber(c.text, c.int_digits, c.decimals, out), c.exact)
        << c.separator << " " << c.text;
    EXPECT_EQ(out, c.expected) << c.separator << " " << c.text;
  }
  foundation::ResetSeparatorsFromLocale();
}

// This is not a general lower-casing: ASCII capitals and Ñ are lowered and the listed vowels lose
// their accent, but À and Ä stay capitals although à and ä become a.
TEST(WindowUtilities, FoldAccentsLowersAndDropsTheListedAccents) {
  struct Case {
    const char* source;  // UTF-8 here, Windows-1252 when folded
    const char* expected;
  } cases[] = {
      {"ÁRBOL Ñandú", "arbol ñandu"},
      {"áàäÁ éèëÉ íìïÍ óòöÓ úùüÚ", "aaaa eeee iiii oooo uuuu"},
      {"ÀÄâç 12-x", "ÀÄâç 12-x"},  // not in the list: left as they are
  };
  for (const Case& c : cases) {
    // In Windows-1252 each of these letters is one byte, so the folded text is as long as its
    // source. That is what lets the call below use one buffer as both source and destination.
    const std::string source = codepage::FromUtf8(codepage::Page::Cp1252, c.source);
    const std::string expected = codepage::FromUtf8(codepage::Page::Cp1252, c.expected);
    EXPECT_EQ(FoldAccents(source), expected) << c.source;
    std::string in_place = source;
    EXPECT_EQ(FoldAccents(in_place.data(), in_place.c_str()), in_place.data());
    EXPECT_EQ(in_place, expected);
  }
}

// Gives each test its own settings file with one known user, JUANA. The file name and the current
// user are process-wide, so TearDown clears both before the directory is deleted.
class UserFromCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "velor-ui-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside tmpl with the name it creates, so dir_ can be set only
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ / "NAVI.INI", std::ios::binary) << "[Users]\r\nJUANA=\r\n";
    foundation::SetIniFileName((dir_ / "NAVI.INI").string());
    foundation::SetCurrentUser("Juana");
  }
  void TearDown() override {
    foundation::SetCurrentUser("");
    foundation::SetIniFileName("");
    fs::remove_all(dir_);
  }
  // The arguments left after the selection, the program path left out.
  static std::vector<std::string> Left(const foundation::TProgramArgs& args) {
    std::vector<std::string> left;
    for (int i = 1; i < args.Count(); ++i) left.push_back(args.Get(i).Str());
    return left;
  }

  fs::path dir_;
};

// A case's answers are used in dialog order: the name first, then the question or warning it leads
// to. The name ana is not in the settings file, so it is created after a Yes, with its blanks
// trimmed. Whatever the outcome, the switch leaves the arguments and the others keep their order.
TEST_F(UserFromCommandLine, AskUserTypedCancelledAndRefused) {
  Headless gui;
  struct Case {
    const char* shows;
    std::vector<Answer> answers;
    const char* user;
  } cases[] = {
      {"a new user typed and created", {Answer::Type("  ana  "), Answer::Result(ui::IDYES)}, "ana"},
      {"cancelled: the previous user stays", {Answer::Press(Key::Escape)}, "Juana"},
      {"blanks only count as cancelled", {Answer::Type("   ")}, "Juana"},
      {"refused with a warning", {Answer::Type("a=b"), Answer::Result(ui::IDOK)}, "Juana"},
  };
  for (const Case& c : cases) {
    // The first case leaves ana as the current user, so each one starts again from Juana.
    foundation::SetCurrentUser("Juana");
    for (const Answer& a : c.answers) gui.Queue(a);
    std::vector<std::string> argv = {"x.txt", "-ASKUSER", "-t"};
    foundation::TProgramArgs args(nullptr, argv);
    SelectUserFromCommandLine(args);
    EXPECT_EQ(foundation::GetCurrentUser(), c.user) << c.shows;
    EXPECT_EQ(Left(args), (std::vector<std::string>{"x.txt", "-t"})) << c.shows;
    // An answer left over would mean that a dialog the case expects never opened.
    EXPECT_EQ(gui.PendingAnswers(), 0u) << c.shows;
  }
  const ui::InputDialog& asked = gui.Dialogs().at(0).input;
  EXPECT_EQ(asked.caption, "Usuario");
  EXPECT_EQ(asked.prompt, "Introduzca el nombre de usuario: ");
  EXPECT_EQ(asked.initial, "");
  EXPECT_EQ(asked.max_length, 255);
  EXPECT_EQ(gui.Dialogs().back().text, std::string(Ansi("Nombre de usuario no válido: a=b")));
}

// The three blocks share gui and the current user, so their order matters: the last one expects
// the Juana typed in the second.
TEST_F(UserFromCommandLine, DashUNamesTheUserAndAskUserComesFirst) {
  Headless gui;
  {
    std::vector<std::string> argv = {"-uJUANA", "-d"};
    foundation::SetCurrentUser("");
    foundation::TProgramArgs args(nullptr, argv);
    SelectUserFromCommandLine(args);
    EXPECT_EQ(foundation::GetCurrentUser(), "JUANA");
    EXPECT_EQ(Left(args), std::vector<std::string>{"-d"});
  }
  {
    std::vector<std::string> argv = {"-upedro", "-askuser"};
    gui.Queue(Answer::Type("Juana"));
    foundation::TProgramArgs args(nullptr, argv);
    SelectUserFromCommandLine(args);
    EXPECT_EQ(foundation::GetCurrentUser(), "Juana");
    EXPECT_EQ(Left(args), std::vector<std::string>{"-upedro"}) << "only the switch used goes";
  }
  {
    std::vector<std::string> argv = {"plain"};
    foundation::TProgramArgs args(nullptr, argv);
    SelectUserFromCommandLine(args);
    EXPECT_EQ(foundation::GetCurrentUser(), "Juana");
    EXPECT_EQ(Left(args), std::vector<std::string>{"plain"});
  }
  // The one dialog is the name prompt of the second block: Juana is known to the file as JUANA, so
  // no question about creating a user follows.
  EXPECT_EQ(gui.Dialogs().size(), 1u);
}

TEST(WindowUtilities, SettingsEditorAndWebSiteGoToTheShell) {
  Headless gui;
  foundation::SetIniFileName("/tmp/velor-ui-test/NAVI.INI");
  gui.SetShellAssociation(false);
  OpenSettingsInEditor();
  EXPECT_TRUE(gui.ShellOpens().empty()) << "no associated program: nothing";
  gui.SetShellAssociation(true);
  OpenSettingsInEditor();
  EXPECT_EQ(gui.ShellOpens(), std::vector<std::string>{"/tmp/velor-ui-test/NAVI.INI"});
  foundation::SetIniFileName("");

  EXPECT_EQ(MakerWebSite(), "https://www.velor.example/");
  OpenMakerWebSite();
  EXPECT_EQ(gui.ShellOpens().back(), "https://www.velor.example/");
  // This also covers the settings editor above, which stays silent when no program is associated.
  EXPECT_TRUE(gui.Dialogs().empty());

  gui.SetShellOpenSucceeds(false);
  gui.Queue(Answer::Press(Key::Enter));
  OpenMakerWebSite();
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  const ui::MessageDialog& box = gui.Dialogs()[0].message;
  EXPECT_EQ(box.text, "Imposible abrir sitio web:\rhttps://www.velor.example/");
  EXPECT_EQ(box.caption, std::string(Ansi("Atención")));
  EXPECT_EQ(box.icon, ui::MessageIcon::Exclamation);

  gui.SetShellOpenSucceeds(true);
  // Counted after the failed attempt, so the check below holds whether or not that attempt was
  // recorded.
  const std::size_t opens = gui.ShellOpens().size();
  // The shell would now succeed, so it is the address that is refused, and with a message box.
  for (const char* address : {"file:///etc/passwd", "-h"}) {
    gui.Queue(Answer::Press(Key::Enter));
    OpenWebSite(address);
    EXPECT_EQ(gui.Dialogs().back().text, std::string("Imposible abrir sitio web:\r") + address);
  }
  // The scheme is matched whatever its case, and the address reaches the shell as written.
  OpenWebSite("HTTPS://www.velor.example/x");
  EXPECT_EQ(gui.ShellOpens().size(), opens + 1) << "only the http(s) address is opened";
  EXPECT_EQ(gui.ShellOpens().back(), "HTTPS://www.velor.example/x");
  EXPECT_EQ(gui.Dialogs().size(), 3u);
}

// Left of the primary screen x is negative; -120 read as an unsigned 16-bit value would be 65416.
TEST(WindowUtilities, MessagePointIsSigned) {
  Headless gui;
  gui.SetMessagePos({-120, 40});
  ui::Point p;
  GetMessagePoint(p);
  EXPECT_EQ(p, (ui::Point{-120, 40}));
}

}  // namespace
}  // namespace velor::navi
