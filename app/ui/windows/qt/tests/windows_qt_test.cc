// The main and texts windows as Qt forms on the sample, driven by keys and
// clicks under the offscreen platform; pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <memory>

#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/qt/tests/qt_test_app.h"
#include "windows/qt/tests/windows_qt_fixture.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::WhenModal;

TEST_F(WindowsQt, F2CodeEnterOpensTheDutiesThenTheTexts) {
  WhenModal([&](QWidget* prompt) {
    QTest::keyClicks(prompt->focusWidget(), "0101210000");
    Save(prompt, "search_prompt.png");
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(main_.get(), Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_TRUE(duties_->isVisible());
  EXPECT_EQ(duties_->findChild<QLabel*>("Code")->text(), "0101.21.00.00");
  // The typed text, then the code shown before the search on top of it.
  EXPECT_EQ(main_->Prompt().History(), (std::vector<std::string>{"01", "0101210000"}));
  EXPECT_EQ(main_->findChild<QToolButton*>("btnTitleCode")->text(), "0101.21.00.00");
  Save(main_.get(), "main_window.png");

  QTest::keyClick(main_.get(), Qt::Key_T, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(texts_->isVisible());
  QTest::keyClick(texts_->DBPage(), Qt::Key_PageDown);
  QApplication::processEvents();
  // The observations follow the line selected by the key.
  EXPECT_EQ(texts_->findChild<QLabel*>("ObservText")->text().isEmpty(),
            texts_->Logic().State().Observ.empty());
  Save(texts_.get(), "texts_window.png");

  // Esc closes the texts window.
  QTest::keyClick(texts_->DBPage(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(texts_->isVisible());
}

TEST_F(WindowsQt, F2OnlyWithoutModifiersAlsoFromTheTextsWindow) {
  texts_->Show();
  QApplication::processEvents();
  EXPECT_TRUE(OpensModal(texts_->DBPage(), Qt::Key_F2, Qt::NoModifier));
  EXPECT_FALSE(OpensModal(main_.get(), Qt::Key_F2, Qt::ShiftModifier));
  EXPECT_FALSE(OpensModal(texts_->DBPage(), Qt::Key_F2, Qt::ControlModifier));
  EXPECT_TRUE(OpensModal(main_.get(), Qt::Key_F2, Qt::NoModifier));
}

TEST_F(WindowsQt, ARightClickSelectsTheRowThenOpensThePopUp) {
  texts_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(texts_.get()));
  QTest::qWait(50);  // the window's first resizes lay the rows out again
  TObjectPage& page = texts_->DBPage()->Page();
  ASSERT_GT(page.VisibleCount(), 3);
  const int y = page.Row(3).Top + page.Row(3).Height / 2;
  QTest::mouseClick(texts_->DBPage(), Qt::RightButton, {}, QPoint(page.ContentRect().left + 40, y));
  auto* popup = texts_->findChild<QMenu*>("DBPagePopUp");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
  EXPECT_EQ(page.SelectedIndex(), 3);
  popup->hide();
}

TEST_F(WindowsQt, CtrlAltVRereadsWithItsBox) {
  QString title;
  WhenModal([&](QWidget* box) {
    title = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::keyClick(main_.get(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(title, QString::fromUtf8("Atención"));
}

TEST_F(WindowsQt, FormsCarryTheirNames) {
  for (const char* name :
       {"ToolBar", "btnsearch", "Reconst", "btnPartidas", "btnDerechos", "btnSymbols", "btnTitleCode"}) {
    EXPECT_NE(main_->findChild<QWidget*>(name), nullptr) << name;
  }
  for (const char* name : {"ToolBar", "btnFind", "Reconst", "btnnotas", "btnprevFind", "btnnextFind",
                           "ObservText", "DBPage", "FalseScrollBar", "btnUp", "btnDown"}) {
    EXPECT_NE(texts_->findChild<QWidget*>(name), nullptr) << name;
  }
  // The show and clear search items wait for a search; later windows'
  // commands are there with their shortcuts, disabled.
  for (const char* name : {"opcMostrarBusqueda", "opcLimpiarBusqueda", "opcNotasCapitulo",
                           "opcInforme", "opcPaises"}) {
    QAction* a = main_->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_FALSE(a->isEnabled()) << name;
  }
  EXPECT_EQ(main_->findChild<QAction*>("opcInformacionAdicional")->shortcut(),
            QKeySequence(Qt::CTRL | Qt::Key_A));
  // F5/F6 start disabled.
  EXPECT_FALSE(texts_->findChild<QWidget*>("btnprevFind")->isEnabled());
  EXPECT_FALSE(texts_->findChild<QWidget*>("btnnextFind")->isEnabled());
}

}  // namespace
}  // namespace velor::navi::qt
