// The note viewer window on the sample, offscreen: the additional-code note
// walked to its final page by clicks and submits and back with Esc; a
// chapter link of the tariff index closing the viewer before the chapter
// search; the tariff report's in-page jump, find, print, select and save
// by keys. Pictures go to <build>/screens/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/docbuilders.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/informe.h"
#include "tariff/notacodadd.h"
#include "ui/controls/qt/combo_edit_form.h"
#include "ui/headless/headless.h"
#include "ui/footertext.h"
#include "ui/htmllinks.h"
#include "ui/htmlview/chaptersearch.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/htmlview/qt/htmlviewer.h"
#include "ui/mainsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/xwutil.h"
#include "ui/qt/tests/qt_test_app.h"
#include "viewer_qt_support.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using namespace test;

// Each test gets a private temporary home, INI file and default settings, and the sample tariff
// database opened anew. A test finds a duty record by its digits, builds a note or page from it
// and hands that to the viewer. The show is modal and blocks, so clicks and keys are queued before
// it with WhenShown. The script stores what it sees in locals of the test, which are checked after
// the show returns.
class ViewerSample : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    // The process id keeps two runs at the same time apart; remove_all clears what an earlier
    // process with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() / ("viewer_sample_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // getenv gives null for an unset variable, and a std::string cannot be built from null.
    old_home_ = getenv("HOME") ? getenv("HOME") : "";
    // The report test looks for the page saved by Ctrl+F12 in dir_, so the home and configuration
    // directories must point there before anything is written.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    foundation::SetIniFileName((dir_ / "NAVI.INI").string());
    // The settings are one global object; a fresh value keeps a flag set by one test, such as
    // NoAskToPrint, out of the next.
    MainSettings() = TMainSettings();
    tariff::ResetTariffState();
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    tariff::SetCanaryMode(false);
  }
  void TearDown() override {
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    // The index test's hook holds references to locals that are gone by now, so it must not stay
    // installed.
    SetChapterSearchHook(nullptr);
    foundation::SetIniFileName("");
    setenv("HOME", old_home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
  }
  static void ReadDuty(tariff::TDBDer& der, const char* digits) {
    tariff::TCodeKey key;
    // The digits are padded to a full key, which is then copied by its explicit length, so the
    // buffer needs no terminator of its own. On success `der` stands on the record found.
    tariff::PadCodeKey(digits, 10, key);
    ASSERT_TRUE(der.FindKey(std::string(key, tariff::CodeKeyLen()).c_str())) << digits;
  }
  // Runs `script` on the viewer once its modal show is up.
  static void WhenShown(TFHtmlView& view, std::function<void()> script) {
    // Queue this before the show call, which returns only when the window closes. `view` is held
    // by reference and must outlive the show; the script is copied.
    ui::qt::test::WhenModal([&view, script](QWidget* modal) {
      EXPECT_EQ(modal, &view);
      QApplication::processEvents();
      script();
      // Also reached when an ASSERT in the script fails, as that only returns from the script.
      // Without it the modal show would never end.
      if (view.isVisible()) view.close();
    });
  }

  std::filesystem::path dir_;
  std::string old_home_;
};

TEST_F(ViewerSample, TheAdditionalCodeNoteIsWalkedToItsLastPageAndBack) {
  tariff::TDBDer der;
  ReadDuty(der, "1704909900");
  tariff::TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der.Decoded(), der.OrigGroup(4).All().at(0)->Der()));
  // The link repeats the choice made for Load: the record's position, then 4 and 0, the same
  // numbers as in OrigGroup(4) and at(0).
  const std::string link = "NtCA?c=" + std::to_string(der.Fields().Position) + "&o=4&i=0&Cat=";
  TFHtmlView view;
  std::string final_page;
  int escapes = 0;
  WhenShown(view, [&] {
    HtmlViewer& v = *view.Viewer();
    ASSERT_TRUE(ClickLink(v, ui::qt::FromAnsi(link + "TableIdx&Table=0")));
    EXPECT_TRUE(view.BtnBack()->isVisible());
    ASSERT_TRUE(ClickLink(v, ui::qt::FromAnsi(link + "F1&Table=0&Item=0")));
    // The row-range form: the search form's code field and the range list.
    ASSERT_EQ(v.ControlWidgets().size(), 4u);
    QApplication::processEvents();
    SavePicture(view.grab().toImage(), "viewer_codadd.png");
    // -1 submits the list as the page preselected it; the others pick entry 1, 1 and 0 first. Four
    // submits lead to the page without controls.
    for (int choice : {-1, 1, 1, 0}) {
      // Fetched again in each round, because every submit brings a new page with its own widgets.
      const auto& w = v.ControlWidgets();
      auto* range = qobject_cast<QComboBox*>(w[2]);
      auto* select = qobject_cast<QPushButton*>(w[3]);
      ASSERT_TRUE(range && select);
      if (choice >= 0) range->setCurrentIndex(choice);
      QTest::mouseClick(select, Qt::LeftButton);
      QApplication::processEvents();
    }
    // Taken before the Esc presses below, which replace the page.
    final_page = view.Logic().PageHtml();
    EXPECT_TRUE(v.ControlWidgets().empty());
    // Esc goes back page by page, then closes.
    while (view.isVisible() && escapes < 20) {
      // The limit of 20 ends the loop even if Esc stops working; the count is then 20 and the
      // check after the show fails.
      QTest::keyClick(v.viewport(), Qt::Key_Escape);
      QApplication::processEvents();
      ++escapes;
    }
  });
  view.ShowNote(Ansi("Códigos adicionales"), note);
  EXPECT_NE(final_page.find(Ansi("Código Adicional <b>A011</b>")), std::string::npos);
  // More than one press means that at least one went back a page instead of closing the window.
  EXPECT_GT(escapes, 1);
  EXPECT_LT(escapes, 20);
  // The note is a local of the caller, so the window must have let go of it when the show returns.
  EXPECT_EQ(view.Logic().ShownNote(), nullptr);
}

// The "Nota" button of row A100 of the CM001 table stands inside its cell,
// between the borders Qt paints above and below it, level with the row's
// code.
TEST_F(ViewerSample, ATableRowsNoteButtonStandsInsideItsRow) {
  tariff::TDBDer der;
  ReadDuty(der, "1704909900");
  tariff::TNotaCodAdd note;
  ASSERT_TRUE(note.Load(der.Decoded(), der.OrigGroup(4).All().at(0)->Der()));
  const std::string link = "NtCA?c=" + std::to_string(der.Fields().Position) + "&o=4&i=0&Cat=";
  TFHtmlView view;
  QRect button, code;
  Borders borders;
  WhenShown(view, [&] {
    HtmlViewer& v = *view.Viewer();
    ASSERT_TRUE(ClickLink(v, ui::qt::FromAnsi(link + "TableIdx&Table=0")));
    QApplication::processEvents();
    QPushButton* nota = nullptr;
    // There is no break, so `nota` ends up as the last button with this label; that is the one
    // compared with the line of A100.
    for (QWidget* w : v.ControlWidgets())
      if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == "Nota") nota = b;
    ASSERT_NE(nota, nullptr);
    // The code's line: the caret's box in the link "A100".
    ASSERT_GE(LinkPoint(v, ui::qt::FromAnsi(link + "Code&Code=A100")).x(), 0);
    // Depends on the LinkPoint call just above having left the text cursor in the link.
    code = v.cursorRect(v.textCursor());
    QApplication::processEvents();
    SavePicture(view.grab().toImage(), "viewer_codadd_table.png");
    button = nota->geometry();
    borders = BordersAround(v, nota);
  });
  view.ShowNote(Ansi("Códigos adicionales"), note);
  // The gaps mean something only if both borders were found, the lower one beneath the upper.
  ASSERT_GE(borders.above, 0);
  ASSERT_GT(borders.below, borders.above);
  EXPECT_GT(button.top(), borders.above);
  EXPECT_LT(button.bottom(), borders.below);
  EXPECT_NEAR(button.top(), code.top(), 2);
}

TEST_F(ViewerSample, AChapterLinkOfTheIndexClosesTheViewerThenSearches) {
  std::string page;
  ASSERT_TRUE(tariff::LoadHtmlDoc(page, {"INDICE"}, false));
  const HtmlLinkModel model(page);
  const auto chapter = std::find_if(model.Anchors().begin(), model.Anchors().end(),
                                    [](const HtmlAnchor& a) { return a.Href.starts_with("C"); });
  ASSERT_NE(chapter, model.Anchors().end());
  TFHtmlView view;
  std::vector<std::pair<std::string, bool>> searches;
  // Besides the chapter, the hook notes whether the viewer is visible at the moment of the call;
  // this is how the order of closing and searching is proved.
  SetChapterSearchHook([&](const std::string& c) { searches.push_back({c, view.isVisible()}); });
  WhenShown(view, [&] { ClickLink(*view.Viewer(), ui::qt::FromAnsi(chapter->Href)); });
  view.ShowHtmlText(Ansi("Índice"), page, true);
  ASSERT_EQ(searches.size(), 1u);
  int number = 0;
  ASSERT_TRUE(IsChapterLink(chapter->Href, &number));
  char want[8];
  // The hook gets the chapter as two digits: number 5 is expected as "05", 12 as "12".
  std::snprintf(want, sizeof want, "%02d", number);
  EXPECT_EQ(searches[0].first, want);
  EXPECT_FALSE(searches[0].second);
}

TEST_F(ViewerSample, TheReportJumpsFindsPrintsAndSavesByKeys) {
  tariff::TDBDer der;
  ReadDuty(der, "2208701000");
  std::string title, page;
  {
    // The report's own question (the franchises), answered headless.
    ui::headless::Headless quiet;
    // The builder asks while it builds, so the answer has to be queued first. The headless object
    // lives only in this block and is gone before the real window opens.
    quiet.Queue(ui::headless::Answer::Result(ui::IDYES));
    page = tariff::BuildInforme(der.Decoded(), der.OrigGroup(4).Base()->Der(), "", title);
  }
  ASSERT_NE(page.find("#franq"), std::string::npos);
  const std::string pdf = (dir_ / "report.pdf").string();
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  // The script queues no answer for a question on Ctrl+I, so printing must go ahead without one.
  MainSettings().NoAskToPrint = true;
  TFHtmlView view;
  int jumped = -1;
  std::string found, next;
  bool copy_after_select = false;
  // Starts as true, so that a script that stops before reading the real value fails the test;
  // `jumped` and `copy_after_select` start at failing values too.
  bool saved_early = true;
  WhenShown(view, [&] {
    HtmlViewer& v = *view.Viewer();
    view.resize(800, 600);
    QApplication::processEvents();
    SavePicture(view.grab().toImage(), "viewer_report.png");
    ASSERT_TRUE(ClickLink(v, QStringLiteral("#franq")));
    jumped = v.verticalScrollBar()->value();
    // F2: the find prompt; F6: the next one.
    v.moveCursor(QTextCursor::Start);
    // Queued before F2 is sent, because that key click returns only once the prompt has closed.
    // `&view` names the window that is already modal.
    ui::qt::test::WhenModal(
        [](QWidget* prompt) {
          auto* form = static_cast<TComboEditForm*>(prompt);
          QTest::keyClicks(form->Strings()->lineEdit(), QStringLiteral("LICOR"));
          QTest::keyClick(form->Strings()->lineEdit(), Qt::Key_Return);
        },
        &view);
    QTest::keyClick(v.viewport(), Qt::Key_F2);
    found = v.SelectedAnsiText();
    QTest::keyClick(v.viewport(), Qt::Key_F6);
    next = v.SelectedAnsiText();
    QTest::keyClick(v.viewport(), Qt::Key_E, Qt::ControlModifier);
    copy_after_select = view.BtnCopy()->isEnabled();
    QTest::keyClick(v.viewport(), Qt::Key_I, Qt::ControlModifier);
    // Ctrl+F12 with Ctrl alone writes the page; the box (a question when
    // some program opens it) is answered No / OK.
    QTest::keyClick(v.viewport(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(v.viewport(), Qt::Key_F12, Qt::NoModifier);
    // Read between the wrong key combinations and the right one; later the file's presence would
    // not tell which key wrote it.
    saved_early = std::filesystem::exists(dir_ / "Velor.htm");
    ui::qt::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, &view);
    QTest::keyClick(v.viewport(), Qt::Key_F12, Qt::ControlModifier);
    QApplication::processEvents();
  });
  view.ShowHtmlText(title, page, true);
  EXPECT_GT(jumped, 0);
  EXPECT_EQ(FoldAccents(found), "licor");
  EXPECT_EQ(FoldAccents(next), "licor");
  EXPECT_TRUE(copy_after_select);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_FALSE(pages.empty());
  // The program's strings are Cp1252 but the text of the PDF is UTF-8, so accented letters match
  // only after conversion.
  const std::string footer = codepage::ToUtf8(codepage::Page::Cp1252, FooterText());
  const std::string heading = codepage::ToUtf8(codepage::Page::Cp1252, title);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const std::string& text = pages[n];
    const std::size_t head = text.find(heading);
    EXPECT_NE(head, std::string::npos) << n;
    // C3 A1 is "á" in UTF-8. Pages count from 1 in print, so pages[0] must hold "Página - 1".
    EXPECT_NE(text.find(std::string("P\xC3\xA1gina - ") + std::to_string(n + 1)), std::string::npos) << n;
    EXPECT_GT(text.rfind(footer), head) << n;
  }
  // Page 1 as a picture.
  const std::string png = std::string(VELOR_SCREENS_DIR) + "/viewer_print";
  // -singlefile keeps the page number out of the picture's name, so the file is exactly `png` plus
  // ".png".
  ASSERT_EQ(std::system(("pdftoppm -f 1 -l 1 -r 60 -png -singlefile '" + pdf + "' '" + png + "'")
                            .c_str()),
            0);
  EXPECT_GT(Colours(QImage(QString::fromStdString(png + ".png"))), 2);
  std::printf("picture: %s.png\n", png.c_str());
  EXPECT_FALSE(saved_early);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Velor.htm"));
  std::printf("report pdf: %s\n", pdf.c_str());
  platform.QtGlobalPrinter().SetPdfOutput("");
}

// The report printed with bottom margins a line apart from each other, so
// that its page ends fall on every kind of line: no page but the last ends
// with a heading, the lines that the heading heads go with it.
TEST_F(ViewerSample, NoReportPageEndsWithAHeading) {
  tariff::TDBDer der;
  ReadDuty(der, "2208701000");
  std::string title, page;
  {
    ui::headless::Headless quiet;
    quiet.Queue(ui::headless::Answer::Result(ui::IDYES));  // the franchises
    page = tariff::BuildInforme(der.Decoded(), der.OrigGroup(4).Base()->Der(), "", title);
  }
  // Left in UTF-8, without Ansi(), since they are compared with text taken from the PDF.
  const std::vector<std::string> headings = {
      "Mercancía", "Derechos", "Régimen de Comercio", "Derechos AntiDumping / Antisubvención",
      "Códigos Adicionales / Franquicias", "Descripción:", "Derechos Arancelarios:",
      "Régimen Comercial Importación:", "Régimen Comercial Exportación:",
      "Observaciones / Inspecciones:", "Franquicias:"};
  HtmlViewer viewer;
  viewer.resize(800, 600);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.LoadHtml(page);
  const std::string pdf = (dir_ / "report_pages.pdf").string();
  platform.QtGlobalPrinter().SetPdfOutput(pdf);
  // Thirteen prints, with the bottom margin going from 1 to 4 in steps of 0.25.
  for (int step = 0; step <= 12; ++step) {
    HtmlPrintMargins margins;
    margins.bottom = 1 + 0.25 * step;
    SCOPED_TRACE("bottom margin " + std::to_string(margins.bottom));
    // With no header or footer given, the last text on a PDF page is the document's own, which the
    // check below relies on.
    const int printed = viewer.PrintPageRange(platform.GlobalPrinter(), margins, 1, 9999, {}, {});
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GE(printed, 2);
    ASSERT_EQ(static_cast<int>(pages.size()), printed);
    // The last page is left out, as nothing follows it: with 3 pages, 0 and 1 are checked.
    for (int n = 0; n + 1 < printed; ++n) {
      std::istringstream lines(pages[n]);
      std::string line, last;
      while (std::getline(lines, line)) {
        // Lines of blanks are skipped, so `last` ends as the last line with text, trimmed. For "
        // Derechos  " the first letter is at 2 and the last at 9, giving 9 + 1 - 2 = 8 characters.
        const std::size_t from = line.find_first_not_of(' ');
        if (from != std::string::npos) last = line.substr(from, line.find_last_not_of(' ') + 1 - from);
      }
      for (const std::string& heading : headings)
        EXPECT_NE(last, heading) << "page " << n + 1 << " ends with its heading";
    }
  }
  platform.QtGlobalPrinter().SetPdfOutput("");
}

}  // namespace
}  // namespace velor::navi::qt
