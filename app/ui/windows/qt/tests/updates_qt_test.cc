// The update commands of the main window, offscreen, on a copy of the
// sample: the web update through the window factory (windows and database
// closed and made again, the wait, the news), the disk update with its
// notice window, and the notifier items; stub programs stand in for the
// updater, the setup program and bellman. Pictures go to <build>/screens/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "tariff/database.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "windows/program.h"
#include "windows/qt/main_form.h"
#include "windows/qt/main_form_updates.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/qt/tests/program_windows_fixture.h"
#include "windows/qt/texts_form.h"
#include "windows/startup.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi::qt {
namespace {

// The process exit, turned into something the test can catch.
struct Exited {
  int code;
};
class ExitSeamPlatform : public ui::qt::QtPlatform {
 public:
  [[noreturn]] void ExitProcess(int code) override { throw Exited{code}; }
};

void Save(QWidget* w, const char* name) {
  std::string path = std::string(VELOR_SCREENS_DIR) + "/" + name;
  ASSERT_TRUE(w->grab().save(QString::fromStdString(path)));
  std::printf("screen %s\n", path.c_str());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

// Answers every message box with Enter while it lives, keeping their
// captions.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !box->isVisible() || box == last_) return;
      // A window that does not become active within a moment, or takes no
      // keys, is dismissed.
      if (!box->isActiveWindow() && ++tries_ < 20) {
        box->activateWindow();
        return;
      }
      last_ = box;
      tries_ = 0;

      captions.push_back(box->windowTitle().toStdString());
      if (box->isActiveWindow() && box->isEnabled()) {
        QTest::keyClick(box, Qt::Key_Return);
      } else if (auto* dialog = qobject_cast<QDialog*>(box)) {
        dialog->reject();
      } else {
        box->close();
      }
    });
    timer_.start();
  }
  std::vector<std::string> captions;

 private:
  QTimer timer_;
  QPointer<QWidget> last_;
  int tries_ = 0;
};

class UpdatesQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::qt::test::App(); }

  void SetUp() override {
    tariff::ResetTariffState();
    ResetStartup();
    std::remove(foundation::DefaultIniFileName().c_str());
    foundation::SetIniFileName(dir_.path() + "NAVI.INI");
    data_ = dir_.path() + "data/";
    std::filesystem::copy(std::string(VELOR_TARIFF_DATA) + "/sample/", data_,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(UPDATE_STUB, dir_.path() + "updater");
    setenv("STUB_RECORD", (dir_.path() + "record").c_str(), 1);
    setenv("STUB_COUNT", (dir_.path() + "count").c_str(), 1);
    Startup().DataPath = data_;
    OpenDataDatabase();
    factory_ = std::make_unique<QtWindowFactory>();
    factory_->CreateMainForm();
    MainFormUpdates& u = Main()->Updates();
    u.program_dir = dir_.path();
    u.program_file = dir_.path() + "navi32";
    factory_->CreateResults();
    factory_->CreateTexts();
    factory_->CreateDuties();
  }
  void TearDown() override {
    FreeProgramWindows(factory_);
    for (const char* v : {"STUB_RECORD", "STUB_COUNT", "STUB_EXIT", "STUB_SLEEP_MS", "STUB_REMOVE"})
      unsetenv(v);
  }

  TMainForm* Main() { return factory_->Main(); }
  QAction* Item(const char* name) {
    QAction* a = Main()->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  int Runs() { return static_cast<int>(Lines(testing::ReadFile(dir_.path() + "count")).size()); }

  ExitSeamPlatform platform_;
  testing::TempDir dir_;
  std::string data_;
  std::unique_ptr<QtWindowFactory> factory_;
};

TEST_F(UpdatesQt, WebUpdateReleasesAndRemakesTheWindowsAndShowsTheNewsAfterAnInstall) {
  // The news command is counted here instead of opening the news window.
  int news = 0;
  NewsCommand() = [&] { ++news; };

  TFPartidas* texts = factory_->Texts();
  texts->Show();
  texts->setGeometry(70, 260, 640, 420);
  QApplication::processEvents();
  const QRect place = texts->geometry();
  QPointer<QWidget> old_texts = texts;
  QPointer<QWidget> old_results = dynamic_cast<QWidget*>(Windows().results);
  QPointer<QWidget> old_duties = dynamic_cast<QWidget*>(Windows().duties);
  Main()->setWindowTitle("stale");
  // An explanatory-notes search with its window.
  ui::qt::test::WhenModal([](QWidget* prompt) {
    QTest::keyClicks(prompt->focusWidget(), "bebidas alcoholicas");
    QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
  });
  Main()->show();
  QApplication::setActiveWindow(Main());
  Item("opcFindExplicativas")->trigger();
  QPointer<QWidget> notes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "FExplicativas") notes = w;
  ASSERT_FALSE(notes.isNull());
  ASSERT_TRUE(Item("opcLimpiarExplicativas")->isEnabled());

  setenv("STUB_SLEEP_MS", "700", 1);
  struct Wait {
    bool disabled = false, windows_released = false, keys_ignored = false, close_refused = false;
  };
  std::vector<Wait> waits;
  std::vector<int> news_by_run;
  bool loop_alive = false;
  QTimer::singleShot(0, [&] {
    for (const char* exit : {"1", "0"}) {
      setenv("STUB_EXIT", exit, 1);
      const int before = news;
      QTimer::singleShot(250, [&] {
        Wait w;
        w.disabled = !Main()->isEnabled();
        w.windows_released = Windows().texts == nullptr && Windows().results == nullptr &&
                             Windows().duties == nullptr && factory_->Texts() == nullptr &&
                             notes.isNull() && !Item("opcMostrarExplicativas")->isEnabled();
        if (waits.empty()) Save(Main(), "main_disabled.png");
        // Keys reach nothing: no prompt, no window, no box.
        {
          BoxAnswerer boxes;
          QTest::keyClick(Main(), Qt::Key_F2);
          QTest::keyClick(Main(), Qt::Key_D, Qt::ControlModifier);
          QTest::keyClick(Main(), Qt::Key_T, Qt::ControlModifier);
          QTest::keyClick(Main(), Qt::Key_Return);
          w.keys_ignored = boxes.captions.empty() && Windows().texts == nullptr;
        }
        Main()->close();
        QApplication::processEvents();
        w.close_refused = Main()->isVisible();
        waits.push_back(w);
      });
      Item("ActualizarWeb")->trigger();
      news_by_run.push_back(news - before);
    }
    // The refused closes did not end the program's loop.
    QTimer::singleShot(300, [&] {
      loop_alive = true;
      Main()->close();
    });
  });
  EXPECT_EQ(0, factory_->RunMessageLoop());
  EXPECT_TRUE(loop_alive);

  ASSERT_EQ(2u, waits.size());
  for (const Wait& w : waits) {
    EXPECT_TRUE(w.disabled);
    EXPECT_TRUE(w.windows_released);
    EXPECT_TRUE(w.keys_ignored);
    EXPECT_TRUE(w.close_refused);
  }
  EXPECT_TRUE(Main()->isEnabled());
  // Exit code 1 (nothing installed): no news; 0: the news.
  EXPECT_EQ((std::vector<int>{0, 1}), news_by_run);
  EXPECT_EQ(2, Runs());

  // New instances, registered, the texts window at its stored place, the
  // database open again under them.
  EXPECT_TRUE(old_texts.isNull());
  EXPECT_TRUE(old_results.isNull());
  EXPECT_TRUE(old_duties.isNull());
  ASSERT_NE(factory_->Texts(), nullptr);
  EXPECT_EQ(Windows().texts, factory_->Texts());
  EXPECT_NE(Windows().results, nullptr);
  EXPECT_NE(Windows().duties, nullptr);
  // (The frame is not known before a window's first show: the restored
  // rectangle may differ from the saved one by the frame's width.)
  const QRect now = factory_->Texts()->geometry();
  EXPECT_LE((now.topLeft() - place.topLeft()).manhattanLength(), 8);
  EXPECT_LE(std::abs(now.width() - place.width()) + std::abs(now.height() - place.height()), 16);
  tariff::TCodeKey key;
  Windows().texts->GetCurrentCode(key);
  EXPECT_NE(0, key[0]);
  EXPECT_EQ(ui::qt::FromAnsi(BuildMainCaption()), Main()->windowTitle());

  // The copy ran from the program folder and was told where to notify.
  std::vector<std::string> argv = Lines(testing::ReadFile(dir_.path() + "record"));
  ASSERT_GE(argv.size(), 7u);
  EXPECT_EQ(dir_.path() + "updtmp", argv[0]);
  EXPECT_EQ(0u, argv[6].rfind("-notif:", 0)) << argv[6];
}

TEST_F(UpdatesQt, DataFolderGoneAfterTheUpdateShowsTheMessageAndExitsWith2) {
  setenv("STUB_EXIT", "1", 1);
  setenv("STUB_REMOVE", data_.c_str(), 1);
  BoxAnswerer boxes;
  try {
    Main()->Updates().Web();
    ADD_FAILURE() << "the program went on without its database";
  } catch (const Exited& e) {
    EXPECT_EQ(2, e.code);
  }
  EXPECT_FALSE(boxes.captions.empty());
  EXPECT_TRUE(platform_.Terminated());
  EXPECT_FALSE(std::filesystem::exists(data_));
}

TEST_F(UpdatesQt, QuitRequestSavesTheSessionAndEndsWith0) {
  setenv("STUB_SEND", "quit", 1);
  Main()->Logic().SetHistory({"0101", "caballos"});
  Main()->move(30, 40);
  try {
    Main()->Updates().Web();
    ADD_FAILURE() << "the program went on after the quit request";
  } catch (const Exited& e) {
    EXPECT_EQ(0, e.code);
  }
  unsetenv("STUB_SEND");
  EXPECT_TRUE(platform_.Terminated());
  foundation::TXIniFile ini(foundation::GetIniFileName());
  EXPECT_EQ(2, ini.ReadInteger("BUSQUEDAS", "Entries", -1));
  EXPECT_EQ("caballos", ini.ReadString("BUSQUEDAS", "1", ""));
  EXPECT_EQ(0, ini.ReadInteger("DBVELOR", "ForceNews", -1));
  // Window places go to the program's own settings file, as every window's.
  foundation::TXIniFile places(foundation::DefaultIniFileName());
  EXPECT_EQ(30, places.ReadInteger("MAINFORM", "Left", -1));
  EXPECT_EQ(40, places.ReadInteger("MAINFORM", "Top", -1));
}

TEST_F(UpdatesQt, NoUpdaterOrATransferSessionStartNothingAndDoupdRunsOnce) {
  const ResultsView* results = Windows().results;
  struct Case {
    const char* what;
    bool transfer, updater;
  } cases[] = {{"Transfer session", true, true}, {"no updater", false, false}};
  for (const Case& c : cases) {
    Startup().TransferFileName = c.transfer ? dir_.path() + "T.TXT" : "";
    if (!c.updater) std::filesystem::remove(dir_.path() + "updater");
    BoxAnswerer boxes;
    Item("ActualizarWeb")->trigger();
    EXPECT_EQ(std::vector<std::string>{"Atención"}, boxes.captions) << c.what;
    EXPECT_EQ(0, Runs()) << c.what;
    EXPECT_EQ(results, Windows().results) << c.what;
  }
  Startup().TransferFileName.clear();
  std::filesystem::copy_file(UPDATE_STUB, dir_.path() + "updater");

  // "-d" alone starts nothing; "-doupd" starts the update once, at the end
  // (the start-up's news step shows nothing here).
  setenv("STUB_EXIT", "1", 1);
  NewsCommand() = [] {};
  for (const char* sw : {"-d", "-doupd"}) {
    std::vector<std::string> a = {sw};
    foundation::TProgramArgs args(nullptr, a);
    WindowStartupActions actions(Main()->Logic());
    RunStartupSwitches(args, actions);
  }
  EXPECT_EQ(1, Runs());
  EXPECT_NE(Windows().texts, nullptr);
}

TEST_F(UpdatesQt, DiskUpdateHandsOverToTheSetupProgramBehindTheNotice) {
  const std::string media = dir_.path() + "media/";
  std::filesystem::create_directories(media + "a");
  std::vector<std::string> roots = {media + "a/"};
  Main()->Updates().media_roots = [&] { return roots; };

  // No disk: the box, and the program goes on.
  {
    BoxAnswerer boxes;
    Item("opcActualizarCDROM")->trigger();
    EXPECT_EQ(std::vector<std::string>{"Atención"}, boxes.captions);
  }
  EXPECT_FALSE(platform_.Terminated());

  // A disk with its setup program and the marker deeper down.
  const std::string disk = media + "b/";
  std::filesystem::create_directories(disk + "x/y");
  std::filesystem::copy_file(UPDATE_STUB, disk + "SETUP.EXE");
  testing::WriteFile(disk + "x/y/SETUP.INI");
  roots.push_back(disk);
  setenv("STUB_RECORD", (dir_.path() + "setup").c_str(), 1);
  bool shown = false;
  QStringList texts;
  Main()->Updates().notice_shown = [&](QWidget& notice) {
    shown = notice.isVisible() && notice.isWindow();
    for (QLabel* l : notice.findChildren<QLabel*>()) texts << l->text();
    Save(&notice, "exec_form.png");
  };
  Item("opcActualizarCDROM")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ((QStringList{"Ejecutando programa de actualización", "Por favor espere..."}), texts);
  // The notice is gone and the program's loop ends.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == "ExecForm" && w->isVisible());
  EXPECT_TRUE(platform_.Terminated());

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return testing::ReadFile(dir_.path() + "setup").find("fds=") != std::string::npos; },
      5000));
  std::vector<std::string> argv = Lines(testing::ReadFile(dir_.path() + "setup"));
  argv.resize(5);
  EXPECT_EQ((std::vector<std::string>{disk + "SETUP.EXE", "-drive" + disk, "-path" + data_,
                                      "-fromVelor", "-exec" + dir_.path() + "navi32"}),
            argv);
}

TEST_F(UpdatesQt, NotifierItemsRunBellmanFromTheProgramFolder) {
  // Missing: the warning, for each item.
  for (const char* item : {"opcBellmanExecute", "opcBellmanInstall", "opcBellmanUninstall"}) {
    BoxAnswerer boxes;
    Item(item)->trigger();
    EXPECT_EQ(std::vector<std::string>{"Atención"}, boxes.captions) << item;
  }
  EXPECT_EQ(0, Runs());

  // Present: the question answered Yes, bellman runs, the result box.
  std::filesystem::copy_file(UPDATE_STUB, dir_.path() + "bellman");
  setenv("STUB_EXIT", "0", 1);
  {
    BoxAnswerer boxes;
    Item("opcBellmanExecute")->trigger();
    EXPECT_EQ((std::vector<std::string>{"Atención", "Atención"}), boxes.captions);
  }
  EXPECT_EQ(1, Runs());
  EXPECT_EQ(dir_.path() + "bellman", Lines(testing::ReadFile(dir_.path() + "record")).at(0));
}

}  // namespace
}  // namespace velor::navi::qt
