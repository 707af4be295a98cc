// The question before printing, answered from the script.
#include "ui/print/confirmprint.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/errors.h"
#include "ui/headless/headless.h"

namespace velor::navi {
namespace {

using codepage::Ansi;
using ui::headless::Answer;
using ui::headless::Headless;

// Covers a printer that does not write files, so the message box is the only dialog that can come
// up. The box text is built from the phrase and the configured device name, which is why both
// appear in `question`.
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
  // A new Headless for each case keeps printer, queued answers and recorded dialogs from reaching
  // the next one.
  for (const auto& c : cases) {
    Headless gui;
    // A dialog that finds no queued answer ends up here and fails the test under the case's name;
    // this is what enforces "no box may show".
    gui.SetFailureHandler([&](const std::string& d) { ADD_FAILURE() << c.what << ": " << d; });
    // Without this the device name is empty, and ConfirmPrint shows the error box before it looks
    // at `silent`.
    if (c.printer) gui.TestPrinter().Configure("Laser 5", 600, {4960, 7016});
    if (c.answer) gui.Queue(Answer::Result(*c.answer));
    EXPECT_EQ(ConfirmPrint(c.silent, Ansi("el capítulo").c_str()), c.result) << c.what;
    // A case without a text must leave the dialog list empty, so there is no first dialog to look
    // at below.
    if (c.text.empty()) {
      EXPECT_TRUE(gui.Dialogs().empty()) << c.what;
      continue;
    }
    // ASSERT, not EXPECT, because the lines below index the first entry.
    ASSERT_EQ(gui.Dialogs().size(), 1u) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].text, c.text) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].caption, std::string(Ansi("Atención"))) << c.what;
    EXPECT_EQ(gui.Dialogs()[0].message.icon, c.icon) << c.what;
  }
}

// The PDF-file printer is asked like any device, then the save dialog names
// the file, which the next document is written to.
TEST(ConfirmPrint, ThePdfFilePrinterAsksForTheFile) {
  const std::string question(Ansi("¿Desea imprimir el capítulo en el dispositivo Archivo PDF?"));
  const struct {
    const char* what;
    bool silent;
    // Queued in the order the dialogs come up: the Yes/No box first, unless silent, then the save
    // dialog.
    std::vector<Answer> answers;
    const char* file_name;
    bool result;
    std::vector<ui::headless::DialogKind> shown;
    std::string file;  // the file the next document goes to, empty: none
  } cases[] = {
      {"yes, then a file", false, {Answer::Result(ui::IDYES), Answer::Type("/tmp/cap84.pdf")},
       nullptr, true, {ui::headless::DialogKind::Message, ui::headless::DialogKind::SaveFile},
       "/tmp/cap84.pdf"},
      {"silent: only the file", true, {Answer::Type("/tmp/cap84")}, nullptr, true,
       {ui::headless::DialogKind::SaveFile}, "/tmp/cap84.pdf"},
      {"the save dialog cancelled", false,
       {Answer::Result(ui::IDYES), Answer::Press(ui::headless::Key::Escape)}, nullptr, false,
       {ui::headless::DialogKind::Message, ui::headless::DialogKind::SaveFile}, ""},
      {"no: no save dialog", false, {Answer::Result(ui::IDNO)}, nullptr, false,
       {ui::headless::DialogKind::Message}, ""},
  };
  for (const auto& c : cases) {
    Headless gui;
    gui.SetFailureHandler([&](const std::string& d) { ADD_FAILURE() << c.what << ": " << d; });
    gui.TestPrinter().ConfigurePdfFile();
    for (const Answer& a : c.answers) gui.Queue(a);
    EXPECT_EQ(ConfirmPrint(c.silent, Ansi("el capítulo").c_str(), c.file_name), c.result)
        << c.what;
    // The count must match before the loop indexes both lists with the same `i`.
    ASSERT_EQ(gui.Dialogs().size(), c.shown.size()) << c.what;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const auto& shown = gui.Dialogs()[i];
      EXPECT_EQ(shown.kind, c.shown[i]) << c.what;
      if (shown.kind == ui::headless::DialogKind::Message) {
        EXPECT_EQ(shown.text, question) << c.what;
      }
      // The remaining checks concern only the save dialog; a message box is done here.
      if (shown.kind != ui::headless::DialogKind::SaveFile) continue;
      EXPECT_EQ(shown.caption, std::string(Ansi("Guardar la impresión como"))) << c.what;
      // In each of these cases `file_name` is null, so the name comes from the phrase: "el
      // capítulo" loses its article and gains ".pdf".
      EXPECT_EQ(shown.text, std::string(Ansi("capítulo.pdf"))) << c.what;
      EXPECT_EQ(shown.save.extension, "pdf") << c.what;
    }
    ui::Printer& printer = gui.GlobalPrinter();
    // After a No or a cancelled save dialog ConfirmPrint returns before SetOutputFile, so the
    // printer has no file and refuses to begin.
    if (c.file.empty()) {
      EXPECT_THROW(printer.BeginDoc(), ui::PrinterError) << c.what << ": no file was named";
      continue;
    }
    // An empty document is enough to see which file the printer was given. ConfirmPrint passes the
    // path on as it receives it, so the ending added to "/tmp/cap84" is not its work.
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_EQ(gui.Documents().back().file, c.file) << c.what;
  }

  // The caller's own name for the file is suggested instead of the phrase.
  Headless gui;
  gui.TestPrinter().ConfigurePdfFile();
  gui.Queue(Answer::Press(ui::headless::Key::Escape));
  // Silent, so the single queued Escape goes to the save dialog and not to the question.
  EXPECT_FALSE(ConfirmPrint(true, Ansi("el capítulo").c_str(), Ansi("capítulo 84").c_str()));
  ASSERT_EQ(gui.Dialogs().size(), 1u);
  EXPECT_EQ(gui.Dialogs()[0].text, std::string(Ansi("capítulo 84.pdf")));
}

// The order of the steps decides several cases. Blanks are trimmed before the article is looked
// for, so "el " has become "el", too short to match "el " with its blank, and stays. Dots are
// removed after the trim, so " . " becomes "." and then nothing, which gives the default name.
// Refused characters are replaced one for one, never dropped, so a name made only of them would
// not be empty.
TEST(ConfirmPrint, FileNamesSuggestedFromWhatIsPrinted) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"el documento", "documento.pdf"},
      {"las partidas de la vista actual", "partidas de la vista actual.pdf"},
      {"la lista de pa\xEDses", "lista de pa\xEDses.pdf"},
      {"los avisos", "avisos.pdf"},
      {"Informe: 84/71 \"a\" <b>", "Informe- 84-71 -a- -b-.pdf"},
      {"ella", "ella.pdf"},  // no article, only the same letters
      {"el ", "el.pdf"},     // an article alone is the whole phrase
      {"", "documento.pdf"},
      {nullptr, "documento.pdf"},
      // The peninsular report's title ends in a blank.
      {"Informe Arancelario ", "Informe Arancelario.pdf"},
      {"Informe Arancelario - Canarias", "Informe Arancelario - Canarias.pdf"},
      {"  \t la partida 0101 \r\n", "partida 0101.pdf"},
      {"Nota\tde\x01" "cap\x7F" "\xEDtulo", "Nota-de-cap-\xEDtulo.pdf"},
      {"\xA0Tabla de s\xEDmbolos\xA0", "Tabla de s\xEDmbolos.pdf"},
      {"..oculto", "oculto.pdf"},          // a leading dot hides the file
      {"nota 3. ", "nota 3.pdf"},         // a trailing dot is dropped by Windows
      {"fin ?", "fin -.pdf"},
      {" . ", "documento.pdf"},
      {"  ", "documento.pdf"},
  };
  // The null case needs its own label, as a null char pointer must not be streamed.
  for (const auto& c : cases)
    EXPECT_EQ(PrintFileName(c.what), c.name) << (c.what ? c.what : "(nil)");

  // A title as long as the viewer's (255 characters) is cut to a name the
  // file system takes: 255 bytes in UTF-8, where an accented letter is two.
  const struct {
    std::string what;
    std::string name;
  } long_cases[] = {
      {std::string(255, 'a'), std::string(251, 'a') + ".pdf"},
      {std::string(255, '\xE1'), std::string(125, '\xE1') + ".pdf"},
      {std::string(250, 'a') + " \xE1\xE1", std::string(250, 'a') + ".pdf"},
  };
  // Characters are dropped from the end until name and extension fit together. 255 plain letters
  // and ".pdf" make 259 bytes, so 4 go and 251 stay; 125 accented letters take 250 bytes, 254 with
  // the extension, and one more would make 256. In the last case the two accented letters go, the
  // blank then fits exactly at 255, and the final clean-up removes it because a name may not end
  // in a blank.
  for (const auto& c : long_cases) {
    const std::string name = PrintFileName(c.what.c_str());
    EXPECT_EQ(c.name, name) << c.what.size() << " bytes";
    // Measured in UTF-8, since the Windows-1252 string has fewer bytes than the stored name when
    // it holds accented letters.
    EXPECT_LE(codepage::ToUtf8(codepage::Page::Cp1252, name).size(), 255u);
  }
}

// No answer is queued, so the question box reaches the failure handler, and its exception is
// thrown from inside ConfirmPrint's try block.
TEST(ConfirmPrint, AnExceptionOnTheWayGivesFalse) {
  Headless gui;
  gui.TestPrinter().Configure("Laser 5", 600, {4960, 7016});
  gui.SetFailureHandler([](const std::string&) { throw std::runtime_error("caja rota"); });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ConfirmPrint(false, "la lista"));
  // The text must reach stderr, because the caller sees only false, the same as for a No.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("caja rota"), std::string::npos);
}

}  // namespace
}  // namespace velor::navi
