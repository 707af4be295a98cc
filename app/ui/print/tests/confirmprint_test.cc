// The question before printing, answered from the script.
#include "ui/print/confirmprint.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "codepage/codepage.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::Answer;
using ui::headless::Headless;

TEST(ConfirmPrint, ScriptedCases) {
  const std::string missing(Ansi("No hay impresoras instaladas en el sistema."));
  const std::string question(Ansi("¿Desea imprimir el capítulo en el dispositivo Laser 5?"));
  const struct {
    const char* what;
    bool printer;
    bool silent;
    std::optional<int> answer;  // none: no box may show
    bool result;
    std::string text;  // the box shown, empty for none
    ui::MessageIcon icon;
  } cases[] = {
      {"no printer", false, false, ui::IDOK, false, missing, ui::MessageIcon::Error},
      {"no printer, silent", false, true, ui::IDOK, false, missing, ui::MessageIcon::Error},
      {"silent", true, true, std::nullopt, true, "", ui::MessageIcon::None},
      {"yes", true, false, ui::IDYES, true, question, ui::MessageIcon::Question},
      {"no", true, false, ui::IDNO, false, question, ui::MessageIcon::Question},
  };
  for (const auto& c : cases) {
    Headless gui;
    gui.SetFailureHandler([&](const std::string& d) { ADD_FAILURE() << c.what << ": " << d; });
    if (c.printer) gui.TestPrinter().Configure("Laser 5", 600, {4960, 7016});
    if (c.answer) gui.Queue(Answer::Result(*c.answer));
    EXPECT_EQ(ConfirmPrint(c.silent, Ansi("el capítulo").c_str()), c.result) << c.what;
    if (c.text.empty()) {
      EXPECT_TRUE(gui.Dialogs().empty()) << c.what;
      continue;
    }
    ASSERT_EQ(gui.Dialogs().size(), 1u) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].text, c.text) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].caption, std::string(Ansi("Atención"))) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].message.icon, c.icon) << c.what;
  }
}

TEST(ConfirmPrint, AnExceptionOnTheWayGivesFalse) {
  Headless gui;
  gui.TestPrinter().Configure("Laser 5", 600, {4960, 7016});
  gui.SetFailureHandler([](const std::string&) { throw std::runtime_error("caja rota"); });
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ConfirmPrint(false, "la lista"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("caja rota"), std::string::npos);
}

}  // namespace
}  // namespace velor::navi
