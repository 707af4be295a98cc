/*
 * Runs the commands that start, activate and deactivate the notifier, with a stub copied in under
 * the notifier's file name, and follows their dialogues box by box. Each case sets the stub's exit
 * status through the environment and queues its answers before the command, which goes through all
 * its boxes in a single call. Afterwards the number, order, opening words and caption of the boxes
 * are compared. A second test runs the same commands on a folder without the notifier.
 */
#include "windows/notifier.h"

#include <gtest/gtest.h>

#include <functional>

#include "codepage/codepage.h"
#include "ui/dialogs.h"
#include "ui/headless/headless.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

using ui::headless::Answer;

TEST(NotifierTest, EveryCommandWithYesAndNo) {
  testing::TempDir dir;
  std::filesystem::copy_file(UPDATE_STUB, dir.path() + "bellman");
  std::string p = dir.path();
  // The stub exits 5 without an argument (or 0 with STUB_EXIT=0), 0 for
  // "-install" and 3 for "-remove".
  struct Case {
    const char* what;
    std::function<void()> command;
    // Goes into STUB_EXIT. With "arg" the status follows the stub's argument, so a run ends with 5
    // and a removal with 3; "0" makes either succeed.
    const char* exit;
    std::vector<int> answers;
    // Several stop just before an accented letter, which is UTF-8 in this source but ANSI in the
    // box.
    std::vector<std::string> texts;  // the start of each box's text, in order
  } cases[] = {
      {"run, yes, fails",
       [&] { RunNotifier(p, true); },
       "arg",
       {ui::IDYES, ui::IDOK},
       {"Se va a proceder a la ejecuci", "Error 5 ejecutando el servicio."}},
      {"run, yes, succeeds",
       [&] { RunNotifier(p, true); },
       "0",
       {ui::IDYES, ui::IDOK},
       {"Se va a proceder a la ejecuci", "Servicio \"Vavazezozev\" ejecut"}},
      {"run, no", [&] { RunNotifier(p, true); }, "arg", {ui::IDNO}, {"Se va a proceder"}},
      {"activate, yes, run now without asking again",
       [&] { ActivateNotifier(p); },
       "arg",
       {ui::IDYES, ui::IDYES, ui::IDOK},
       {"Se va a proceder a la activaci", "El servicio \"Vavazezozev\" se ha activado",
        "Error 5 ejecutando el servicio."}},
      {"activate, yes, not now",
       [&] { ActivateNotifier(p); },
       "arg",
       {ui::IDYES, ui::IDNO},
       {"Se va a proceder a la activaci", "El servicio \"Vavazezozev\" se ha activado"}},
      {"activate, no",
       [&] { ActivateNotifier(p); },
       "arg",
       {ui::IDNO},
       {"Se va a proceder a la activaci"}},
      {"deactivate, yes, fails",
       [&] { DeactivateNotifier(p); },
       "arg",
       {ui::IDYES, ui::IDOK},
       {"Se va a proceder a la desactivaci", "Error 3 desactivando el servicio."}},
      {"deactivate, yes, succeeds",
       [&] { DeactivateNotifier(p); },
       "0",
       {ui::IDYES, ui::IDOK},
       {"Se va a proceder a la desactivaci", "Servicio \"Vavazezozev\" desactivado"}},
      {"deactivate, no",
       [&] { DeactivateNotifier(p); },
       "arg",
       {ui::IDNO},
       {"Se va a proceder a la desactivaci"}},
  };
  for (const Case& c : cases) {
    // New for each case, so boxes and answers start from none.
    ui::headless::Headless ui;
    setenv("STUB_EXIT", c.exit, 1);
    for (int a : c.answers) ui.Queue(Answer::Result(a));
    c.command();
    // An answer left over means that an expected box never came.
    EXPECT_EQ(0u, ui.PendingAnswers()) << c.what;
    ASSERT_EQ(c.texts.size(), ui.Dialogs().size()) << c.what;
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(0u, ui.Dialogs()[i].text.find(c.texts[i]))
          << c.what << ": " << ui.Dialogs()[i].text;
      EXPECT_EQ(std::string(codepage::Ansi("Atención")), ui.Dialogs()[i].caption) << c.what;
    }
  }
  // The environment belongs to the whole process, and later tests would inherit the last case's
  // value.
  unsetenv("STUB_EXIT");
}

TEST(NotifierTest, MissingNotifierWarns) {
  testing::TempDir dir;
  // The plus turns each lambda into a plain function pointer; the list needs one common type, and
  // every lambda has its own.
  for (auto command : {+[](const std::string& d) { RunNotifier(d, true); },
                       +[](const std::string& d) { ActivateNotifier(d); },
                       +[](const std::string& d) { DeactivateNotifier(d); }}) {
    ui::headless::Headless ui;
    ui.Queue(Answer::Result(ui::IDOK));
    command(dir.path());
    ASSERT_EQ(1u, ui.Dialogs().size());
    EXPECT_EQ("El servicio \"Vavazezozev\" no esta disponible", ui.Dialogs()[0].text);
    EXPECT_EQ(ui::MessageIcon::Exclamation, ui.Dialogs()[0].message.icon);
  }
}

}  // namespace
}  // namespace velor::navi
