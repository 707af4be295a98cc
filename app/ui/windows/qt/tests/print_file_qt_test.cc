// Printing from the main window's file menu where the system has no printer
// of its own: the PDF-file printer is listed and used, its file named in the
// save dialog. The chapter listing's first sheet goes to <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/mainsettings.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "windows/app_windows.h"
#include "windows/qt/busquedas_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

namespace fs = std::filesystem;
using ui::qt::test::WhenModal;

class PrintFileQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    tariff::ResetTariffState();
    ResetStartup();
    MainSettings() = TMainSettings();
    ini_ = ::testing::TempDir() + "print_file_qt_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    main_ = std::make_unique<TMainForm>();
    results_ = std::make_unique<TFBusquedas>(*main_);
    Windows().results = results_.get();
    texts_ = std::make_unique<TFPartidas>(*main_);
    Windows().texts = texts_.get();
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QApplication::processEvents();
    // Whatever printers this machine has, the PDF-file printer is chosen.
    ASSERT_TRUE(platform.QtGlobalPrinter().SelectDevice(ui::kPdfFilePrinterName));
  }
  void TearDown() override {
    Windows() = AppWindows{};
    texts_.reset();
    results_.reset();
    main_.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    std::remove(ini_.c_str());
  }
  QMenu* Archivo() {
    for (QMenu* m : main_->findChildren<QMenu*>())
      if (m->title() == "&Archivo") return m;
    return nullptr;
  }

  std::string ini_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFBusquedas> results_;
  std::unique_ptr<TFPartidas> texts_;
};

// The output of a poppler tool run on `pdf`.
std::string Poppler(const std::string& command, const std::string& pdf) {
  const std::string out = pdf + ".txt";
  if (std::system((command + " '" + pdf + "' " + (command == "pdfinfo" ? "> " : "") + "'" + out +
                   "'")
                      .c_str()) != 0)
    return {};
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(PrintFileQt, ThePrinterItemIsEnabledAndListsThePdfFilePrinter) {
  QMenu* archivo = Archivo();
  ASSERT_NE(archivo, nullptr);
  QAction* item = main_->findChild<QAction*>("opcPrinter");
  ASSERT_NE(item, nullptr);
  emit archivo->aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  QStringList listed;
  QString current;
  WhenModal([&](QWidget* dialog) {
    if (auto* devices = dialog->findChild<QComboBox*>("cbPrinter")) {
      for (int i = 0; i < devices->count(); ++i) listed << devices->itemText(i);
      current = devices->currentText();
    }
    ui::qt::test::SavePicture(dialog->grab().toImage(), QStringLiteral(VELOR_SCREENS_DIR),
                              "printer_choice.png");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  item->trigger();
  EXPECT_TRUE(listed.contains(QStringLiteral("Archivo PDF"))) << listed.join(',').toStdString();
  EXPECT_EQ(current, QStringLiteral("Archivo PDF")) << "the device in use is the one shown";
}

// Archivo > Listados > Capítulo on chapter 84: the question names the
// PDF-file printer, the save dialog suggests "capítulo 84.pdf" and the file
// typed there holds the listing with its header, page numbers and footer.
TEST_F(PrintFileQt, ChapterListingWrittenThroughThePdfFilePrinter) {
  const std::string pdf = std::string(VELOR_SCREENS_DIR) + "/print_file_chapter.pdf";
  fs::remove(pdf);
  texts_->GotoCode("8471       ");
  emit Archivo()->aboutToShow();
  QAction* chapter = main_->findChild<QAction*>("opcPrintCapitulo");
  ASSERT_NE(chapter, nullptr);

  QString question;
  QString offered;
  bool saved = false;
  WhenModal([&](QWidget* box) {
    // The message is drawn by the layer, which names it for screen readers.
    for (QWidget* part : box->findChildren<QWidget*>()) question += part->accessibleDescription();
    WhenModal(
        [&](QWidget* dialog) {
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          if (!qobject_cast<QFileDialog*>(dialog) || !name) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
          }
          offered = name->text();
          // Set rather than typed: typing a path pops up the completer,
          // which on a real display takes the Return meant for the dialog.
          name->setText(QString::fromStdString(pdf));
          QTest::keyClick(name, Qt::Key_Return);
          saved = true;
        },
        box);
    QTest::keyClick(box, Qt::Key_Return);  // Yes, the default button
  });
  chapter->trigger();
  EXPECT_EQ(question, QString::fromUtf8("¿Desea imprimir el capítulo en el dispositivo Archivo PDF?"));
  EXPECT_TRUE(saved) << "the save dialog showed";
  EXPECT_EQ(offered, QString::fromUtf8("capítulo 84.pdf"));
  ASSERT_TRUE(fs::exists(pdf)) << "the listing was written";

  const std::string info = Poppler("pdfinfo", pdf);
  const std::size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  const int pages = std::atoi(info.c_str() + at + 6);
  EXPECT_GE(pages, 1);
  const std::string text = Poppler("pdftotext -enc UTF-8 -layout", pdf);
  EXPECT_NE(text.find("Listado de Partidas"), std::string::npos) << "the header's title";
  for (int page = 1; page <= pages; ++page)
    EXPECT_NE(text.find("Página " + std::to_string(page)), std::string::npos) << "page " << page;
  EXPECT_NE(text.find("Todos los derechos reservados."), std::string::npos) << "the footer";
  EXPECT_NE(text.find("máquinas"), std::string::npos) << "accents of the chapter's text";

  const std::string png = std::string(VELOR_SCREENS_DIR) + "/print_file_chapter";
  ASSERT_EQ(std::system(("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'")
                            .c_str()),
            0);
  QImage sheet(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(sheet.isNull());
  EXPECT_TRUE(ui::qt::test::NotBlank(sheet)) << "the first sheet is printed";
  std::printf("print saved: %s.png\n", png.c_str());
}

}  // namespace
}  // namespace velor::navi::qt
