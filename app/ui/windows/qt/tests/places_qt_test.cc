// The program's windows as the window factory makes them at start-up, on a
// 1600 x 1000 screen with fresh settings: their default places after the
// first show, the tool-bar buttons that follow them, the window that a
// command shows coming to the front, every window's title, and the two
// Transfer starts. Pictures go to <build>/screens/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/mainsettings.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/offscreen_screen.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/windows/qt/derechos_form.h"
#include "ui/xwutil.h"
#include "windows/program.h"
#include "windows/qt/busquedas_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/qt/tests/program_windows_fixture.h"
#include "windows/qt/texts_form.h"
#include "windows/qt/window_places.h"
#include "windows/startup.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi::qt {
namespace {

// The offscreen screen of this program, set before its application starts.
const bool kScreen = ui::qt::test::UseOffscreenScreen("places_qt", 1600, 1000);

using ui::qt::test::WhenModal;

std::string Key(const char* digits) {
  std::string key = digits;
  key.resize(10, ' ');
  return key + ' ' + '\0';
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void Picture(QWidget* w, const char* name) {
  ui::qt::test::SavePicture(w->grab().toImage(), QStringLiteral(VELOR_SCREENS_DIR), name);
}

class PlacesQt : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kScreen);
    Make();
  }
  void TearDown() override { Free(); }
};

TEST_F(PlacesQt, DefaultPlacesLieBelowTheShownMainWindowInsideTheScreen) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1600, 1000));
  Start({});
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect main = Main().frameGeometry();
  // Laid out: the menu and the tool bar, not a default-sized window.
  EXPECT_LT(main.height(), 100);
  EXPECT_EQ(main.topLeft(), area.topLeft());

  Texts().Show();
  Duties().Show();
  Results().Show();
  QApplication::processEvents();
  // The two modal windows, seen while they are up.
  QRect explicativas, reconstruction;
  WhenModal([&](QWidget* prompt) {
    QTest::keyClicks(prompt->focusWidget(), "bebidas");
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(&Main(), Qt::Key_F7);
  QApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("FExplicativas") && w->isVisible())
      explicativas = w->frameGeometry();
  WhenModal([&](QWidget* w) {
    reconstruction = w->frameGeometry();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  Main().findChild<QAction*>("opcReconst")->trigger();
  QApplication::processEvents();

  struct Case {
    const char* window;
    QRect frame;
    int gap;     // below the main window's frame
    QSize size;  // its client size; empty: the design's
  };
  const Case cases[] = {
      {"texts", Texts().frameGeometry(), 2, {1200, 750}},
      {"duties", Duties().frameGeometry(), 2, {}},
      {"results", Results().frameGeometry(), 20, {1200, 500}},
      {"explanatory notes", explicativas, 20, {1200, 500}},
      {"reconstruction", reconstruction, 40, {1200, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_TRUE(c.frame.isValid());
    EXPECT_EQ(c.frame.left(), area.left());
    EXPECT_EQ(c.frame.top(), main.bottom() + 1 + c.gap);
    EXPECT_TRUE(area.contains(c.frame)) << c.frame.bottom() << " " << c.frame.right();
  }
  EXPECT_EQ(Texts().size(), QSize(1200, 750));
  EXPECT_EQ(Results().size(), QSize(1200, 500));
  // The texts window shrinks no further than six tool bars.
  Texts().resize(100, 10);
  QApplication::processEvents();
  EXPECT_EQ(Texts().height(), 6 * Texts().findChild<QWidget*>("ToolBar")->height());
  EXPECT_GT(Texts().width(), 551);

  Texts().resize(1200, 750);
  Duties().raise();
  QApplication::processEvents();
  ui::qt::test::SavePicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                            QStringLiteral(VELOR_SCREENS_DIR), "places_screen.png");
  Picture(&Duties(), "places_duties.png");
}

TEST_F(PlacesQt, DefaultPlacesStayInsideTheWorkArea) {
  const QRect screen(0, 0, 1600, 1000);
  const QRect under_panel(0, 30, 1600, 970);  // a panel across the top
  struct Case {
    const char* name;
    QRect rect, area;
    int minimum_height;
    QRect expected;
  };
  const Case cases[] = {
      {"fits", {0, 46, 1200, 750}, screen, 174, {0, 46, 1200, 750}},
      {"too tall below the main window: shorter", {0, 400, 1200, 750}, screen, 174,
       {0, 400, 1200, 600}},
      {"less room than its least height: moved up", {0, 900, 1200, 750}, screen, 174,
       {0, 826, 1200, 174}},
      {"larger than the area", {0, 0, 2000, 1200}, screen, 0, {0, 0, 1600, 1000}},
      {"past the right edge", {1500, 100, 563, 366}, screen, 0, {1037, 100, 563, 366}},
      {"above and left of the area", {-10, 0, 100, 100}, under_panel, 0, {0, 30, 100, 100}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InsideArea(c.rect, c.area, c.minimum_height), c.expected) << c.name;
}

TEST_F(PlacesQt, TheButtonsFollowTheirWindowsWhateverClosesThem) {
  Start({});
  auto* derechos = Main().findChild<QToolButton*>("btnDerechos");
  auto* textos = Main().findChild<QToolButton*>("btnPartidas");
  Texts().Show();
  QApplication::processEvents();
  EXPECT_TRUE(textos->isChecked());
  struct Closer {
    const char* name;
    std::function<void()> close;
  };
  const Closer closers[] = {
      {"Esc", [&] { QTest::keyClick(Duties().Paises(), Qt::Key_Escape); }},
      {"the close box", [&] { Duties().close(); }},
      // From 0101.21.00.00 up to the text line "Caballos:".
      {"the texts window moved to a line without duties",
       [&] { QTest::keyClick(Texts().DBPage(), Qt::Key_Up); }},
  };
  for (const Closer& c : closers) {
    SCOPED_TRACE(c.name);
    Texts().GotoCode(Key("0101210000").c_str());
    // One click opens the window, whatever closed it before.
    QTest::mouseClick(derechos, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Duties().isVisible());
    EXPECT_TRUE(derechos->isChecked());
    c.close();
    QApplication::processEvents();
    EXPECT_FALSE(Duties().isVisible());
    EXPECT_FALSE(derechos->isChecked());
  }
  QTest::keyClick(Texts().DBPage(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(Texts().isVisible());
  EXPECT_FALSE(textos->isChecked());
}

TEST_F(PlacesQt, EnterOnACodeBringsTheCoveredDutiesWindowToTheFront) {
  Start({});
  Texts().GotoCode(Key("0101210000").c_str());
  Duties().Show();
  Texts().Show();  // over the duties window, with the keys
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Texts()));
  QTest::keyClick(Texts().DBPage(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&Duties()));
  EXPECT_EQ(QApplication::activeWindow(), &Duties());
}

// A title that went through the Windows-1252 conversion twice, or a UTF-8
// text taken as Windows-1252, shows "Ã" and "Â" before a second character.
bool Mangled(const QString& title) {
  return title.contains(QChar(0xC3)) || title.contains(QChar(0xC2));
}

TEST_F(PlacesQt, EveryWindowTitleKeepsItsAccents) {
  Start({});
  Texts().GotoCode(Key("0101210000").c_str());
  Duties().Show();
  Results().Show();
  QApplication::processEvents();
  // The modal ones: their title while they are up.
  auto modal = [](const std::function<void()>& open) {
    QString title;
    WhenModal([&](QWidget* w) {
      title = w->windowTitle();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      else w->close();
    });
    open();
    QApplication::processEvents();
    return title;
  };
  auto item = [this](const char* name) {
    return [this, name] { Main().findChild<QAction*>(name)->trigger(); };
  };
  struct Case {
    const char* window;
    QString title;
    QString expected;
  };
  const Case cases[] = {
      {"texts", Texts().windowTitle(), U("dbVelor - Textos")},
      {"duties", Duties().windowTitle(),
       U(Duties().CanaryMode() ? "dbVelor - Derechos Arancel Canario"
                               : "dbVelor - Derechos Arancel Peninsular")},
      {"results", Results().windowTitle(), U("dbVelor - Búsquedas")},
      {"configuration", modal(item("opcApp")), U("dbVelor - Configuración")},
      {"about", modal(item("opcAcercade")), U("dbVelor - Acerca de")},
      {"news", modal(item("opcNoticias")), U("dbVelor - Noticias")},
      {"reconstruction", modal(item("opcReconst")), U("dbVelor - Reconstrucción Jerárquica")},
      {"countries", modal(item("opcPaises")), U("dbVelor - Lista de países")},
      {"origins", modal([&] { TPaisOrigen(&Main()).exec(); }), U("dbVelor - Orígenes")},
      {"additional codes", modal([&] { TFAskCodAdd(&Main()).exec(); }),
       U("dbVelor - Códigos Adicionales")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.title.toStdString(), c.expected.toStdString()) << c.window;
  // A note: the symbol tables from the main window.
  const QString symbols = modal([&] {
    QTest::mouseClick(Main().findChild<QToolButton*>("btnSymbols"), Qt::LeftButton);
  });
  EXPECT_TRUE(symbols.startsWith(U("dbVelor - "))) << symbols.toStdString();
  // Every title shown: no double conversion, and each one is the program's
  // own Windows-1252 text.
  std::vector<QString> titles = {Main().windowTitle(), symbols};
  for (const Case& c : cases) titles.push_back(c.title);
  for (const QString& t : titles) {
    EXPECT_FALSE(Mangled(t)) << t.toStdString();
    EXPECT_EQ(ui::qt::FromAnsi(ui::qt::ToAnsi(t)).toStdString(), t.toStdString());
  }
}

// A Transfer country of one origin group: its lone tab at the left of the
// bar, as the first tab of a full bar would be.
TEST_F(PlacesQt, ALoneTransferTabSitsAtTheLeftOfTheBar) {
  const std::string out = "/F:" + dir_.path() + "out.txt";
  for (const char* country : {"US", "CA", "JP", "KR"}) {
    SCOPED_TRACE(country);
    Start({"0101210000", "-sp", out, std::string("/P:") + country});
    ASSERT_TRUE(Duties().isVisible());
    QTabBar* tabs = Duties().Tabs();
    int shown = 0;
    for (int i = 0; i < tabs->count(); ++i) shown += tabs->isTabVisible(i) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(tabs->isTabVisible(4));
    EXPECT_EQ(tabs->tabRect(4).x(), 0);
    EXPECT_LE(tabs->tabRect(4).right(), tabs->sizeHint().width());
    if (std::string(country) == "US") Picture(&Duties(), "transfer_lone_tab.png");
    Free();
    Make();
  }
}

// The duties window's visible tabs ("1" shown) and its title.
std::pair<std::string, QString> TabsAndTitle(TFDerechos& duties) {
  std::string tabs;
  for (int i = 0; i < duties.Tabs()->count(); ++i)
    tabs += duties.Tabs()->isTabVisible(i) ? '1' : '0';
  return {tabs, duties.windowTitle()};
}

TEST_F(PlacesQt, BothTransferStartsShowTheCountrysTabsAndTheSameCaption) {
  const std::string out = "/F:" + dir_.path() + "out.txt";
  // The code on the command line.
  Start({out, "/L:210", "/P:US", "0101.21.00.00"});
  ASSERT_TRUE(Duties().isVisible());
  const auto given = TabsAndTitle(Duties());
  Picture(&Duties(), "transfer_code_given.png");
  Free();
  Make();
  // The code typed once the program runs.
  Start({out, "/L:210", "/P:US"});
  Main().Logic().SearchFor("0101.21.00.00");
  QApplication::processEvents();
  ASSERT_TRUE(Duties().isVisible());
  const auto typed = TabsAndTitle(Duties());

  EXPECT_EQ(given.first, typed.first);
  EXPECT_EQ(given.second.toStdString(), typed.second.toStdString());
  EXPECT_EQ(typed.first, "0000100");  // the country's one group: TER
  EXPECT_TRUE(typed.second.endsWith(U(" - [Existen orígenes no mostrados]")))
      << typed.second.toStdString();
}

}  // namespace
}  // namespace velor::navi::qt
