// The explanatory-notes window offscreen on the sample, driven from the main
// window by F7, Alt+F7 and Ctrl+F7 and by keys on its page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <unistd.h>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/htmlview/qt/fhtmlview.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/xwutil.h"
#include "windows/qt/explicativas_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::WhenModal;

// Runs the main window and the texts window over the sample tariff data and drives the notes
// window through key events. Find answers the modal prompt that F7 opens, Window looks the notes
// window up afresh, and the tests compare its logic, its widgets and the main window's actions.
// Startup, tariff and window state is shared by the whole process, so SetUp resets it before the
// windows are built and TearDown clears it.
class ExplicativasQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    SetApplicationTitle("dbVelor");
    tariff::ResetTariffState();
    ResetStartup();
    ini_ = ::testing::TempDir() + "explicativas_qt." + std::to_string(getpid()) + ".ini";
    // A file left over from an earlier process with the same id could bring stored window places
    // into tests that expect the default position.
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    main_ = std::make_unique<TMainForm>();
    texts_ = std::make_unique<TFPartidas>(*main_);
    Windows().texts = texts_.get();
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    // The shared window pointers are cleared first, while texts_ still lives, so that none is left
    // pointing at a destroyed window.
    Windows() = AppWindows{};
    main_.reset();
    texts_.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    std::remove(ini_.c_str());
  }
  QAction* Item(const char* name) { return main_->findChild<QAction*>(name); }
  // Hidden windows are in Qt's top-level list too, so null means that the window does not exist,
  // not merely that it is closed. The cast relies on the object name alone.
  static TFExplicativas* Window() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("FExplicativas")) return static_cast<TFExplicativas*>(w);
    return nullptr;
  }
  // F7 with `text` typed at the prompt.
  void Find(const char* text) {
    // The handler is armed before the key press because the prompt is modal: the F7 click returns
    // only after the prompt has closed.
    WhenModal([text](QWidget* prompt) {
      QTest::keyClicks(prompt->focusWidget(), text);
      QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(main_.get(), Qt::Key_F7);
    QApplication::processEvents();
  }

  std::string ini_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TFPartidas> texts_;
};

// One window goes through search, note, texts, hiding, showing and release. The pointer w stays
// usable after Esc, which only hides the window, and is not used after Ctrl+F7.
TEST_F(ExplicativasQt, F7ListsTheHitsEnterOpensTheNoteSpaceTheTexts) {
  EXPECT_FALSE(Item("opcMostrarExplicativas")->isEnabled());
  EXPECT_TRUE(Item("opcFindExplicativas")->isEnabled());
  Find("bebidas alcoholicas");
  TFExplicativas* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("dbVelor - Búsqueda Notas Explicativas"));
  // At the left edge, 20 pixels below the main window.
  EXPECT_EQ(w->x(), 0);
  // QRect::bottom() is the last row inside the frame: with a bottom of 99 the expected top is 119,
  // and 116 to 122 pass.
  EXPECT_NEAR(w->y(), main_->frameGeometry().bottom() + 20, 3);
  const int hits = w->Logic().Search().Count();
  EXPECT_GT(hits, 0);
  EXPECT_EQ(w->StatusBar()->text(), QString(" Encontradas %1 apariciones").arg(hits));
  EXPECT_TRUE(Item("opcMostrarExplicativas")->isEnabled());
  EXPECT_TRUE(Item("opcLimpiarExplicativas")->isEnabled());
  // The header's code column follows the page's.
  EXPECT_EQ(w->Header()->Model().SectionWidth(0), w->Logic().PageSet().CodeColumnWidth);
  EXPECT_GT(w->Logic().PageSet().CodeColumnWidth, 0);
  w->resize(700, 300);
  QApplication::processEvents();
  // Kept for the last check, since the window is gone by the time the settings file is read.
  const int width = w->frameGeometry().width();  // what the place keeps
  const QImage picture = w->grab().toImage();
  ui::qt::test::SavePicture(picture, QStringLiteral(VELOR_SCREENS_DIR), "explicativas.png");
  EXPECT_TRUE(ui::qt::test::NotBlank(picture));

  // Enter: the note of the selected row, with the words to find.
  QString viewer_title;
  // The title is copied while the viewer is open; if no viewer came up it would stay empty and
  // fail the comparison below.
  WhenModal([&](QWidget* viewer) {
    viewer_title = viewer->windowTitle();
    QTest::keyClick(viewer, Qt::Key_Escape);
  });
  QTest::keyClick(w->DBPage(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(viewer_title, QStringLiteral("dbVelor - Nota Explicativa"));
  EXPECT_EQ(TFHtmlView::FindPrompt().History(),
            (std::vector<std::string>{"bebidas", "alcoholicas"}));

  // Space: the texts window at the row's code.
  QTest::keyClick(w->DBPage(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_TRUE(texts_->isVisible());
  tariff::TCodeKey shown, hit;
  texts_->GetCurrentCode(shown);
  // Stops the test when no row is selected, before hit is compared.
  ASSERT_TRUE(w->Logic().SelectedHitKey(hit));
  EXPECT_STREQ(shown, hit);

  // Esc closes; Alt+F7 shows it again; Ctrl+F7 releases it.
  QApplication::setActiveWindow(w);
  QTest::keyClick(w->DBPage(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(w->isVisible());
  QApplication::setActiveWindow(main_.get());
  QTest::keyClick(main_.get(), Qt::Key_F7, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_TRUE(w->isVisible());
  QTest::keyClick(main_.get(), Qt::Key_F7, Qt::ControlModifier);
  QApplication::processEvents();
  // Searches the top-level list again instead of asking w, whose object may no longer exist.
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(Item("opcMostrarExplicativas")->isEnabled());
  EXPECT_FALSE(Item("opcLimpiarExplicativas")->isEnabled());
  // The window's place went to the program's settings file.
  foundation::TXIniFile places(foundation::DefaultIniFileName());
  places.Load();
  // The default of 0 cannot equal the measured width, so a missing entry fails.
  EXPECT_EQ(places.ReadInteger("ExplicativasFind", "Width", 0), width);
}

// The first search leaves a window open, so the second shows that a search without hits also
// removes an existing one.
TEST_F(ExplicativasQt, NoHitsLeaveNoWindowAndTheCommandsOff) {
  Find("cerveza");
  ASSERT_NE(Window(), nullptr);
  // The search's own message once the prompt has gone, then nothing left.
  bool box_seen = false;
  WhenModal([&](QWidget* prompt) {
    // Armed inside the outer handler, before Return ends the prompt, and given the prompt so that
    // the message box is told apart from it.
    WhenModal([&](QWidget* box) {
      box_seen = true;
      QTest::keyClick(box, Qt::Key_Return);
    }, prompt);
    QTest::keyClicks(prompt->focusWidget(), "zzzzqq");
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(main_.get(), Qt::Key_F7);
  QApplication::processEvents();
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(Item("opcMostrarExplicativas")->isEnabled());
  EXPECT_FALSE(Item("opcLimpiarExplicativas")->isEnabled());
}

}  // namespace
}  // namespace velor::navi::qt
