// The read-error warnings: their texts, caption and icon.
#include "ui/readerrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codepage/codepage.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::Answer;
using ui::headless::Headless;

// Calls each warning function on a headless GUI and compares the one message box it leaves behind:
// its text in the ANSI code page, its caption and its icon. The text and duty codes are passed
// with trailing blanks or a stray mark, and the expected texts show them cut down to their digits.
TEST(ReadErrors, WarningTextsCaptionAndIcon) {
  const struct {
    const char* what;
    std::function<void()> show;
    std::string text;
  } cases[] = {
      {"a code of texts", [] { ShowTextsReadError("8471      \x20"); },
       std::string(Ansi("Error leyendo código de textos [8471]"))},
      {"a full code of duties", [] { ShowCodeReadError("derechos", "0101210000 "); },
       std::string(Ansi("Error leyendo código de derechos [0101210000]"))},
      {"a text line's key shows its digits", [] { ShowTextsReadError("84        !"); },
       std::string(Ansi("Error leyendo código de textos [84]"))},
      {"a position", [] { ShowPositionError(1234); },
       std::string(Ansi("Imposible leer posición [1234]"))},
      {"a negative position", [] { ShowPositionError(-1); },
       std::string(Ansi("Imposible leer posición [-1]"))},
  };
  for (const auto& c : cases) {
    Headless gui;
    // The answer has to wait in the queue before the call, because the box is shown and answered
    // inside show().
    gui.Queue(Answer::Result(ui::IDOK));
    c.show();
    ASSERT_EQ(gui.Dialogs().size(), 1u) << c.what;
    const ui::MessageDialog& box = gui.Dialogs()[0].message;
    EXPECT_EQ(box.text, c.text) << c.what;
    EXPECT_EQ(box.caption, std::string(Ansi("Atención"))) << c.what;
    EXPECT_EQ(box.icon, ui::MessageIcon::Exclamation) << c.what;
  }
}

}  // namespace
}  // namespace velor::navi
