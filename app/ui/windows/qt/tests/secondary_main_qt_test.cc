// The smaller windows opened from the main and texts windows on the sample:
// the about box, the reconstruction window and the configuration dialog,
// driven by clicks and keys offscreen; pictures in <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "tariff/codekey.h"
#include "ui/mainsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/screens.h"
#include "ui/xwutil.h"
#include "windows/qt/about_box.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/reconstruction_form.h"
#include "windows/qt/tests/windows_qt_fixture.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::NotBlank;
using ui::qt::test::WhenModal;

// The key is one function-local static that each call refills, so a returned reference holds its
// digits only until the next call. Copy it if two codes are needed at once.
tariff::TCodeKey& Key(const char* digits) {
  static tariff::TCodeKey key;
  tariff::PadCodeKey(digits, static_cast<int>(std::strlen(digits)), key);
  return key;
}

// EXPECT rather than ASSERT lets a blank picture fail the test without cutting short the handler
// that called this, which still has to close its window.
void Picture(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR), name);
  EXPECT_TRUE(NotBlank(image)) << name;
}

using SecondaryMain = WindowsQt;

TEST_F(SecondaryMain, AboutBoxFromItsMenuItemAndTheLibrariesFromItsPicture) {
  QAction* about = main_->findChild<QAction*>("opcAcercade");
  ASSERT_TRUE(about->isEnabled());
  std::string page;
  QString libraries_caption;
  bool shown = false;
  // The handler is set before trigger(), which returns only once the box is closed. What the test
  // needs later is copied into locals, as the box is then gone.
  WhenModal([&](QWidget* w) {
    auto* box = dynamic_cast<TAboutBox*>(w);
    // An ASSERT inside the handler leaves only the handler, not the test, so `shown` is checked
    // again in the test body.
    ASSERT_NE(box, nullptr);
    shown = true;
    page = box->Info()->PageText();
    EXPECT_EQ(box->findChild<QLabel*>("ProductName")->text(), "dbVelor");
    EXPECT_EQ(box->findChild<QLabel*>("Version")->text(), QString::fromUtf8("Versión 8.24"));
    Picture(box, "about.png");
    // This handler is nested: it must be in place before the click on the picture opens the second
    // window. Return closes that one, and only then can the click on btnAceptar close the about
    // box.
    WhenModal(
        [&](QWidget* m) {
          libraries_caption = m->windowTitle();
          QTest::keyClick(m, Qt::Key_Return);
        },
        box);
    QTest::mouseClick(box->Picture(), Qt::LeftButton);
    QTest::mouseClick(box->findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  });
  about->trigger();
  ASSERT_TRUE(shown);
  // The expected width follows the build: 8-byte pointers give "64 bits", 4-byte ones "32 bits".
  EXPECT_NE(page.find("Tipo:\n" + std::to_string(sizeof(void*) * 8) + " bits"), std::string::npos) << page;
  EXPECT_NE(page.find("INI:\n" + ini_), std::string::npos) << page;
  EXPECT_NE(page.find("navi_secondary_main_qt_test"), std::string::npos) << page;  // EXE
  EXPECT_EQ(libraries_caption, ui::qt::FromAnsi(AppCaption(codepage::Ansi("Librerías usadas").view())));
}

// The reconstruction of the texts window's code from `button`; the window
// is looked at, pictured when `picture` is set, and closed with Esc.
struct Seen {
  // No window gives -1 rows, so a handler that never filled this in cannot pass for a real count.
  int rows = -1;
  bool main_down = false, texts_down = false;
  QString title, header;
};

Seen Reconstruct(TMainForm& main, TFPartidas& texts, QToolButton* button, const char* picture) {
  Seen seen;
  WhenModal([&](QWidget* w) {
    auto* window = dynamic_cast<TFReconstruccion*>(w);
    // Some other modal window leaves `seen` at its defaults, and the caller's row check then
    // fails.
    if (window == nullptr) return;
    seen.rows = window->Page()->Page().VisibleCount();
    seen.title = window->windowTitle();
    seen.header = ui::qt::FromAnsi(window->Header()->Model().Sections()[1].text);
    // Both buttons are read while the window is still open; once it closes they are released, and
    // the callers check that separately.
    seen.main_down = main.findChild<QToolButton*>("Reconst")->isChecked();
    seen.texts_down = texts.findChild<QToolButton*>("Reconst")->isChecked();
    if (picture != nullptr) Picture(window, picture);
    QTest::keyClick(window->Page(), Qt::Key_Escape);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  // Events still pending after the close are handled here, before the caller looks at the buttons.
  QApplication::processEvents();
  return seen;
}

// The full code "8471300000" gives two rows and the bare chapter "84" gives one. Whichever button
// is clicked, both are down while the window is open and up again afterwards.
TEST_F(SecondaryMain, ReconstructionFromBothButtonsShowsTheHeadingsAndReleasesThem) {
  texts_->Show();
  texts_->GotoCode(Key("8471300000"));
  QToolButton* main_button = main_->findChild<QToolButton*>("Reconst");
  QToolButton* texts_button = texts_->findChild<QToolButton*>("Reconst");
  ASSERT_NE(texts_button, nullptr);
  ASSERT_TRUE(main_button->isEnabled());

  Seen heading = Reconstruct(*main_, *texts_, main_button, "reconstruccion.png");
  EXPECT_EQ(heading.rows, 2);
  EXPECT_EQ(heading.title, ui::qt::FromAnsi(AppCaption(codepage::Ansi("Reconstrucción Jerárquica").view())));
  EXPECT_EQ(heading.header, QString::fromUtf8("Descripción"));
  EXPECT_TRUE(heading.main_down && heading.texts_down);
  EXPECT_FALSE(main_button->isChecked());
  EXPECT_FALSE(texts_button->isChecked());
  // Its place is kept on closing.
  foundation::TXIniFile ini(ini_);
  // The default is empty, so any text shows that a width was really written on closing.
  EXPECT_NE(ini.ReadString(foundation::UserSectionName("Reconstruccion"), "Width", ""), "");

  texts_->GotoCode(Key("84"));
  Seen chapter = Reconstruct(*main_, *texts_, texts_button, nullptr);
  EXPECT_EQ(chapter.rows, 1);
  EXPECT_TRUE(chapter.main_down && chapter.texts_down);
  EXPECT_FALSE(main_button->isChecked());
  EXPECT_FALSE(texts_button->isChecked());
}

TEST_F(SecondaryMain, ConfigurationAppliesReachTheWindowsAndTheSettings) {
  // The margin is typed as "1.5", so the separator is fixed first, whatever the locale. It is put
  // back right after trigger() returns, before an ASSERT can leave the test.
  foundation::SetDecimalSeparator('.');
  QAction* app = main_->findChild<QAction*>("opcApp");
  ASSERT_TRUE(app->isEnabled());
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    shown = true;
    form->findChildren<QRadioButton*>()[1]->click();  // "&Panel inferior"
    auto* top = form->findChild<QLineEdit*>("ebSup");
    // The field is emptied first; otherwise the typed keys would be added to the margin already
    // there.
    top->setText("");
    QTest::keyClicks(top, "1.5");
    form->TabSet()->setCurrentIndex(1);
    form->findChild<QCheckBox*>("cbMedit")->click();
    form->TabSet()->setCurrentIndex(2);
    form->findChild<QCheckBox*>("cbANSIMode")->click();
    QTest::mouseClick(form->findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  });
  app->trigger();
  foundation::ResetSeparatorsFromLocale();
  ASSERT_TRUE(shown);
  // The same two options are checked in the main window's own settings and in the global
  // MainSettings(), since OK must reach both.
  EXPECT_FALSE(main_->Logic().Settings().HintFloating);
  EXPECT_TRUE(main_->Logic().Settings().TransferANSI);
  EXPECT_FALSE(MainSettings().HintFloating);
  EXPECT_TRUE(MainSettings().TransferANSI);
  foundation::TXIniFile ini(ini_);
  const std::string origins = foundation::UserSectionName("ORIGENES");
  // The default -1 tells a missing key from a stored 0. MEDIT was clicked off and gives 0; TER was
  // left alone and is still written, as 1.
  EXPECT_EQ(ini.ReadInteger(origins, "MEDIT", -1), 0);
  EXPECT_EQ(ini.ReadInteger(origins, "TER", -1), 1);
  // The margin is stored with two decimals: "1.5" typed becomes "1.50".
  EXPECT_EQ(ini.ReadString(foundation::UserSectionName("DBVelor"), "HTMLTOP", ""), "1.50");

  // Shown again, the dialog shows what was applied; Cancel leaves it.
  WhenModal([&](QWidget* w) {
    auto* form = dynamic_cast<TConfigForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->findChild<QCheckBox*>("cbMedit")->isChecked());
    EXPECT_TRUE(form->findChild<QCheckBox*>("cbTerc")->isChecked());
    EXPECT_TRUE(form->findChildren<QRadioButton*>()[1]->isChecked());
    // The other hint mode is picked before Cancel, so HintFloating staying false below proves that
    // the change was dropped.
    form->findChildren<QRadioButton*>()[0]->click();
    QTest::mouseClick(form->findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
  });
  app->trigger();
  EXPECT_FALSE(main_->Logic().Settings().HintFloating);
  EXPECT_FALSE(MainSettings().HintFloating);
}

}  // namespace
}  // namespace velor::navi::qt
