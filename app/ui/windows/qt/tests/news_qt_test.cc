// The news window offscreen on the sample's news, and the main window's news
// commands: "&Noticias", the missing file, and the start-up's news step.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "codepage/codepage.h"
#include "foundation/programargs.h"
#include "foundation/smallfile.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/screens.h"
#include "ui/xwutil.h"
#include "windows/program.h"
#include "windows/qt/main_form.h"
#include "windows/news.h"
#include "windows/qt/news_form.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

using codepage::Ansi;
using ui::qt::test::WhenModal;
namespace fs = std::filesystem;

// Gives each test a scratch directory named by process id, so runs side by side don't share files.
// It holds the settings file and an "empty" directory with no news in it, while the sample news is
// read from the source data.
class NewsQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    SetApplicationTitle("dbVelor");
    ResetStartup();
    dir_ = fs::path(::testing::TempDir()) / ("news_qt." + std::to_string(getpid()));
    // Leftovers of an earlier process with the same id would otherwise bring old settings into the
    // test.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "empty");
    ini_ = (dir_ / "NAVI.INI").string();
    foundation::SetIniFileName(ini_);
    sample_ = std::string(VELOR_TARIFF_DATA) + "/sample/";
  }
  void TearDown() override {
    ResetStartup();
    foundation::SetIniFileName("");
    fs::remove_all(dir_);
  }
  std::string Ini(const char* section, const char* key) {
    foundation::TXIniFile ini(ini_);
    ini.Load();
    return ini.ReadString(section, key, "<none>");
  }
  // Window places go to the program's own settings file.
  static bool HasPlace(const char* name) {
    foundation::TXIniFile ini(foundation::DefaultIniFileName());
    ini.Load();
    return ini.FindSection(name) != nullptr;
  }

  fs::path dir_;
  std::string ini_;
  std::string sample_;
};

TEST_F(NewsQt, ShowsTheSamplesNewsAndTheCheckBoxGoesBackToTheMenu) {
  // Without this, a place saved by an earlier run would satisfy the HasPlace check at the end.
  fs::remove(foundation::DefaultIniFileName());
  Tfnoticias news;
  bool show_news = true;
  bool seen = false;
  // Armed before ShowNews, which returns only once the window is closed. The checks inside run
  // while it is up, and `seen` proves that they ran at all.
  WhenModal([&](QWidget* w) {
    seen = true;
    EXPECT_EQ(w, &news);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("dbVelor - Noticias"));
    EXPECT_TRUE(news.ShowNext()->isChecked());
    const std::string text = ui::qt::ToAnsi(news.Viewer()->toPlainText());
    // The viewer's text was converted to the ANSI page above, so the UTF-8 literals are converted
    // to Windows-1252 before the byte search.
    for (const char* word : {"Envío de actualización", "«Acerca de»", "ñ, ç, ü", "Año 2026"})
      EXPECT_NE(text.find(codepage::FromUtf8(codepage::Page::Cp1252, word)), std::string::npos) << word;
    // The smallest window the form allows.
    auto* close = w->findChild<QPushButton*>("btnCerrar");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(w->minimumWidth(), 4 * close->sizeHint().width());
    w->resize(1, 1);
    EXPECT_EQ(w->width(), w->minimumWidth());
    w->resize(640, 420);
    QApplication::processEvents();
    // btnCerrar stays 8 pixels from the right edge.
    EXPECT_EQ(close->parentWidget()->width() - close->geometry().right() - 1, 8);
    // QRect::right() is the last pixel inside the button, hence the extra 1: with a parent 640
    // wide and right() at 631, 640 - 631 - 1 = 8.
    const QImage picture = w->grab().toImage();
    ui::qt::test::SavePicture(picture, QStringLiteral(VELOR_SCREENS_DIR), "news.png");
    EXPECT_TRUE(ui::qt::test::NotBlank(picture));
    // Aimed near the left edge, at the box itself, since the middle of a wide check box can lie
    // beyond its text.
    QTest::mouseClick(news.ShowNext(), Qt::LeftButton, {}, QPoint(6, news.ShowNext()->height() / 2));
    EXPECT_FALSE(news.ShowNext()->isChecked());
    QTest::keyClick(w, Qt::Key_Escape);
  });
  std::string bytes;
  ASSERT_EQ(foundation::ReadSmallFile(sample_ + "noticia.new", kMaxNewsFileSize, bytes), 0);
  // `show_news` goes in as true, which ticks the box, and comes back with the state the user left.
  news.ShowNews(bytes, show_news, false);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(show_news);
  EXPECT_TRUE(HasPlace("Noticias"));
  EXPECT_EQ(Ini("Notas", "FontName"), "Arial");
  EXPECT_EQ(Ini("Notas", "FontSize"), "10");
}

// Adds the open sample database and a shown main window to the news fixture. The window is made
// after the database is opened and destroyed before it is closed.
class MainNewsQt : public NewsQt {
 protected:
  void SetUp() override {
    NewsQt::SetUp();
    tariff::ResetTariffState();
    tariff::OpenDatabase(sample_.c_str());
    main_ = std::make_unique<TMainForm>();
    main_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    main_.reset();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    NewsQt::TearDown();
  }
  QAction* Item(const char* name) { return main_->findChild<QAction*>(name); }

  std::unique_ptr<TMainForm> main_;
};

TEST_F(MainNewsQt, MenuItemOpensTheNewsOrReportsTheMissingFile) {
  QAction* noticias = Item("opcNoticias");
  QAction* mostrar = Item("opcMostrarNoticias");
  ASSERT_TRUE(noticias && mostrar);
  EXPECT_TRUE(noticias->isEnabled());
  EXPECT_TRUE(mostrar->isChecked());

  Startup().DataPath = sample_;
  QString opened;
  WhenModal([&](QWidget* w) {
    opened = w->objectName();
    // Unchecked in the window: the menu follows.
    w->findChild<QCheckBox*>("cbShowNext")->setChecked(false);
    w->findChild<QPushButton*>("btnCerrar")->click();
  });
  noticias->trigger();
  EXPECT_EQ(opened, QStringLiteral("fnoticias"));
  EXPECT_FALSE(mostrar->isChecked());
  // Ticked again so that the missing-file case below starts from a checked item and its unchecking
  // can be seen.
  mostrar->trigger();
  EXPECT_TRUE(mostrar->isChecked());

  // The directory exists but has no news file, so the command ends in a message box instead of the
  // news window.
  Startup().DataPath = (dir_ / "empty").string() + "/";
  QString box;
  WhenModal([&](QWidget* w) {
    // The box's text is checked on the headless platform.
    box = w->windowTitle();
    QTest::keyClick(w, Qt::Key_Return);
  });
  noticias->trigger();
  EXPECT_EQ(box, QString::fromUtf8("Atención"));
  EXPECT_FALSE(mostrar->isChecked());
  // Closing the program keeps the choice.
  main_->close();
  EXPECT_EQ(Ini("DBVelor", "ShowNews"), "0");
  EXPECT_EQ(Ini("DBVelor", "ForceNews"), "0");
}

TEST_F(MainNewsQt, StartUpShowsTheNewsAfterAnUpdateForEveryUser) {
  {
    foundation::TXIniFile ini(ini_);
    ini.WriteString("Users", "Ana", "");
    ini.WriteString("Users", "Luis", "");
  }
  // Both flags start cleared, so the window and the ForceNews values checked below can come only
  // from the -AppUpdated argument.
  main_->Logic().Settings().ForceNews = false;
  main_->Logic().Settings().ShowNews = false;
  Startup().DataPath = sample_;
  WindowStartupActions actions(main_->Logic());
  const std::vector<std::string> argv{"-AppUpdated"};
  foundation::TProgramArgs args(nullptr, argv);
  int shown = 0;
  // Whatever window comes up is closed, but only the news window is counted, so another box fails
  // the count rather than holding up the test.
  WhenModal([&](QWidget* w) {
    if (w->objectName() == QStringLiteral("fnoticias")) ++shown;
    w->close();
  });
  actions.ForceNewsAfterUpdate(args);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(main_->Logic().Settings().ForceNews);
  EXPECT_EQ(args.Count(), 1);  // the program path alone
  // Each name under "Users" has its own section, the name followed by "\DBVelor", and both must
  // carry the flag, not just one user's.
  for (const char* user : {"Ana\\DBVelor", "Luis\\DBVelor"}) {
    EXPECT_EQ(Ini(user, "ForceNews"), "1") << user;
  }
}

}  // namespace
}  // namespace velor::navi::qt
