// The smaller windows offscreen: what they show, and a picture of each in
// <build>/screens/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <set>

#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/qt/tests/wait.h"
#include "ui/xwutil.h"
#include "windows/qt/config_dialog.h"
#include "windows/qt/splash_screen.h"
#include "windows/tests/temp_settings.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include <QCheckBox>
#include <QFontDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>
#include "tariff/desc.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <filesystem>
#include <stdlib.h>

namespace velor::navi::qt {
namespace {

using SecondaryQt = ui::qt::test::QtPlatformTest;

QString Save(const QImage& image, const char* name) {
  return ui::qt::test::SavePicture(image, QStringLiteral(VELOR_SCREENS_DIR), name);
}

using ui::qt::test::kQuietMs;
using ui::qt::test::kWaitMs;
using ui::qt::test::NotBlank;

TEST_F(SecondaryQt, SplashHasNoCaptionBarAndGoesAtTheMainWindowsFirstShow) {
  SetApplicationTitle("dbVelor");
  // The test never deletes the splash, which goes by itself. QPointer turns null when that
  // happens, so the checks below can tell a deleted window from a hidden one.
  QPointer<TSplashScreen> splash = new TSplashScreen;
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash->title()->Model().Caption(), "dbVelor");
  EXPECT_EQ(splash->platform_label()->Model().Caption(), "para Linux");
  EXPECT_EQ(splash->version()->text(), QString::fromUtf8("Versión 8.24"));
  splash->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
  // The window is its panel: no room left for a caption.
  EXPECT_EQ(splash->findChild<QFrame*>("Panel1")->geometry(), splash->rect());
  const QImage picture = splash->grab().toImage();
  Save(picture, "splash.png");
  EXPECT_TRUE(NotBlank(picture));

  QWidget main;
  splash->CloseOnFirstShow(&main);
  // CloseOnFirstShow() alone must not close the splash. The quiet wait gives a premature close
  // time to happen before main is shown.
  QTest::qWait(kQuietMs);
  EXPECT_TRUE(splash) << "closed before the main window showed";
  main.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kWaitMs));
  EXPECT_TRUE(splash.isNull());
}

// The duties, texts and results windows as the dialog reaches them.
struct Windows : ConfigTargets {
  bool transfer = false;
  int current = 0;
  // There are seven initialisers: a larger kOriginCount would leave the added tabs hidden at the
  // start, and a smaller one would not compile.
  std::array<bool, kOriginCount> visible{true, true, true, true, true, true, true};
  bool cee = true;
  int hint_applied = 0;
  int margins_saved = 0;
  // Each write is kept as key=value text, such as "LOME=0", in the order the dialog made it.
  std::vector<std::string> origin_writes;
  // The empty overrides only satisfy the interface; no test here looks at those calls.
  void RefreshOriginTab() override {}
  void RerunTextsChange() override {}
  void ReloadSettings() override {}
  void RefreshList() override {}
  bool TransferMode() override { return transfer; }
  int CurrentOriginTab() override { return current; }
  bool OriginTabVisible(int tab) override { return visible[tab]; }
  void SelectOriginTab(int tab) override { current = tab; }
  void SetOriginTabVisible(int tab, bool on) override { visible[tab] = on; }
  bool CeeVisible() override { return cee; }
  void SetCeeVisible(bool on) override { cee = on; }
  void SaveActiveControl() override {}
  void RestoreActiveControl() override {}
  // Only the calls are counted, not the mode passed; the tests read the mode itself from
  // options_.HintFloating.
  void ApplyHintMode(bool) override { ++hint_applied; }
  void WriteOrigin(const std::string& key, int value) override {
    origin_writes.push_back(key + "=" + std::to_string(value));
  }
  void SaveHtmlPrintMargins(const MarginValues&) override { ++margins_saved; }
};

class ConfigQt : public SecondaryQt {
 protected:
  // Declared first, so the temporary settings are made before the other members and outlive them.
  // The forms are locals of the test bodies, so they are destroyed before all three members.
  testing::TempSettings settings_;
  Windows windows_;
  ConfigOptions options_;
};

TEST_F(ConfigQt, TabsAllOriginsRefusalAndPictures) {
  TConfigForm form(windows_, options_, {"2", "2", "2", "2"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* apply = form.findChild<QPushButton*>("btnApply");
  EXPECT_FALSE(apply->isEnabled());

  // Margins: a second "-" and a leading separator are dropped.
  auto* top = form.findChild<QLineEdit*>("ebSup");
  top->setFocus();
  top->setText("");
  // Traced by key: "-", "1", "." and "5" are taken, the second "-" and the second "." are dropped,
  // and so is the letter "x", leaving "-1.5".
  QTest::keyClicks(top, "-1.5-.x");
  EXPECT_EQ(top->text(), "-1.5");
  top->setText("");
  QTest::keyClicks(top, ".3");
  EXPECT_EQ(top->text(), "3");
  EXPECT_TRUE(apply->isEnabled());

  const char* pictures[] = {"config_1.png", "config_2.png", "config_3.png", "config_4.png"};
  // Each tab shows a page of its own: the form is grabbed until it shows
  // another picture than the tab before.
  QImage picture;
  for (int i = 0; i < 4; ++i) {
    // On the first pass `before` is a null image, so the first grab already differs. Later passes
    // wait until the new page is painted, and the last grab is the one saved.
    const QImage before = picture;
    form.TabSet()->setCurrentIndex(i);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          picture = form.grab().toImage();
          return picture != before;
        },
        kWaitMs))
        << "tab " << i << " shows what the tab before showed";
    Save(picture, pictures[i]);
    EXPECT_TRUE(NotBlank(picture));
  }

  form.TabSet()->setCurrentIndex(1);
  // All seven origins are clicked off, so the Apply that follows is refused with a message box,
  // which the handler below answers with Return.
  for (const char* name : {"cbCEE", "cbEfta", "cbMedit", "cbLome", "cbTerc", "cbSpg", "cbSpgpmd"})
    form.findChild<QCheckBox*>(name)->click();
  ui::qt::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  // A refused Apply leaves its button enabled and stops before the margins are saved. After
  // btnTodos has checked the origins again, the same click saves them once and disables the
  // button.
  EXPECT_TRUE(apply->isEnabled());
  EXPECT_EQ(windows_.margins_saved, 0);

  QTest::mouseClick(form.findChild<QPushButton*>("btnTodos"), Qt::LeftButton);
  for (const char* name : {"cbCEE", "cbSpgpmd"}) EXPECT_TRUE(form.findChild<QCheckBox*>(name)->isChecked());
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_EQ(windows_.margins_saved, 1);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(ConfigQt, TransferModeRefusesTheOriginsTabAndEscRestoresTheHintMode) {
  // Set before the form is made. In this mode a change to tab 1 springs back to tab 0, while tab 2
  // still opens.
  windows_.transfer = true;
  TConfigForm form(windows_, options_, {"2", "2", "2", "2"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.TabSet()->setCurrentIndex(1);
  EXPECT_EQ(form.TabSet()->currentIndex(), 0);
  form.TabSet()->setCurrentIndex(2);
  EXPECT_EQ(form.TabSet()->currentIndex(), 2);

  form.TabSet()->setCurrentIndex(0);
  auto radios = form.findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 2);
  radios[1]->click();
  // The radio button changes options_ at once, without waiting for OK or Apply, which is why
  // leaving with Esc has to put the old mode back.
  EXPECT_FALSE(options_.HintFloating);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(options_.HintFloating);
  // One call is counted over the click and the Esc together.
  EXPECT_EQ(windows_.hint_applied, 1);
  EXPECT_EQ(windows_.margins_saved, 0);
}

TEST_F(ConfigQt, CentredOnTheActiveWindowAndCancelRestoresTheHintMode) {
  QWidget active;
  active.setGeometry(120, 90, 700, 500);
  active.show();
  QApplication::setActiveWindow(&active);
  // The form must be constructed only once this window is active: its position is compared right
  // after construction, before it is shown.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
  TConfigForm form(windows_, options_, {"2", "2", "2", "2"});
  // The distance is the horizontal and vertical offsets added together, so 2 pixels off each way
  // still passes and 3 each way does not.
  EXPECT_LE((form.frameGeometry().center() - active.frameGeometry().center()).manhattanLength(), 4);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.findChildren<QRadioButton*>()[1]->click();
  form.findChild<QCheckBox*>("cbANSIMode")->click();
  QTest::mouseClick(form.findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(options_.HintFloating);
  // Unlike the hint mode, this option has no live effect to check here; after Cancel it is simply
  // still off.
  EXPECT_FALSE(options_.TransferANSI);
  EXPECT_EQ(windows_.hint_applied, 1);
  EXPECT_TRUE(windows_.origin_writes.empty());
}

TEST_F(ConfigQt, AFontFromTheFontDialogReachesBothPageSettings) {
  {
    // The inner block destroys the form before the fonts are read back, so what is found below
    // comes from the stored settings and not from a living dialog.
    TConfigForm form(windows_, options_, {"2", "2", "2", "2"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.TabSet()->setCurrentIndex(3);
    auto* levels = form.findChild<QListWidget*>("CodigosList");
    levels->setCurrentRow(3);
    ui::qt::test::WhenModal([](QWidget* w) {
      auto* dialog = qobject_cast<QFontDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      QFont font(QStringLiteral("Courier New"), 15);
      font.setItalic(true);
      // The font is set before accept(), since accepting takes the dialog's current font as the
      // choice.
      dialog->setCurrentFont(font);
      dialog->accept();
    });
    QTest::mouseClick(form.findChild<QPushButton*>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(form.ApplyButton()->isEnabled());
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("Memo")->font().italic());
    QTest::mouseClick(form.findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
  }
  // Both page objects are new and load their own settings, so one choice in the dialog must have
  // been stored for the texts page and the reconstruction page alike.
  TDBPageSource texts([] { return std::make_unique<tariff::TDesc>(); }, nullptr);
  texts.LoadSettings();
  TDBPageReconstruccion recons;
  recons.LoadSettings();
  // The cast gives both pointers one type, which the braced list needs for its element type to be
  // deduced.
  for (TDBPageSource* page : {&texts, static_cast<TDBPageSource*>(&recons)}) {
    SCOPED_TRACE(page->SectionName());
    for (const ui::Font& f : {page->GetCodeFont(3).Font, page->GetDescFont(3).Font}) {
      EXPECT_EQ(f.size, 15);
      EXPECT_EQ(f.style, ui::kItalic);
    }
    // Level 2 was not selected in the list, so it must keep its own size; a font spread over every
    // level would fail here.
    EXPECT_NE(page->GetCodeFont(2).Font.size, 15);
  }
}

// OK works in steps: the origins are applied first, then the margins, then the remaining options.
// The test breaks the middle one and checks what stands on either side of it.
TEST_F(ConfigQt, ABadMarginStopsAtTheMarginsWithTheOriginsApplied) {
  TConfigForm form(windows_, options_, {"2", "2", "2", "2"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // An empty field is the bad margin. It is set before the other changes, yet the error only comes
  // when OK is clicked.
  form.findChild<QLineEdit*>("ebIzq")->setText("");
  form.TabSet()->setCurrentIndex(1);
  form.findChild<QCheckBox*>("cbLome")->click();
  form.TabSet()->setCurrentIndex(0);
  form.findChild<QCheckBox*>("cbInforme")->click();
  QString error;
  ui::qt::test::WhenModal([&](QWidget* box) {
    error = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(form.findChild<QPushButton*>("btnAceptar"), Qt::LeftButton);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.ApplyButton()->isEnabled());
  // The origins applied before the failure are not rolled back: tab 3 is hidden and its "LOME=0"
  // written, though the form stays open with Apply enabled.
  EXPECT_FALSE(windows_.visible[3]);
  EXPECT_NE(std::find(windows_.origin_writes.begin(), windows_.origin_writes.end(), "LOME=0"),
            windows_.origin_writes.end());
  EXPECT_EQ(windows_.margins_saved, 0);
  EXPECT_TRUE(options_.MaxInforme);  // step 6 not reached
  // The failed OK left the form open, so it is closed here by hand.
  form.reject();
}

}  // namespace
}  // namespace velor::navi::qt
