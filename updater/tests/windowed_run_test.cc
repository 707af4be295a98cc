// Whole runs with windows, in-process on the offscreen platform, against
// the loopback server offering the next version of the sample tables: the
// test answers each window as it appears. And the program without a
// display, which runs silent. Pictures go to <build>/screens/.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "exchange.h"
#include "fixture.h"
#include "server.h"
#include "shown_progress.h"
#include "tree.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "ui/qt/xconfirm_dlg.h"
#include "ui/qt/xprogress_dlg.h"
#include "ui/qt/xtree_list.h"

extern char** environ;

namespace velor::updater::testing {
namespace {

namespace fs = std::filesystem;
using updtest::StatusReply;
using velor::ui::qt::test::WaitForValue;

void Picture(QWidget* w, const std::string& name) {
  const QString file = QString::fromStdString(VELOR_SCREENS_DIR "/" + name + ".png");
  w->grab().toImage().save(file);
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
}

// The seam with windows, keeping the report's text.
class ReportingUi : public gui::XWindowUi {
 public:
  using XWindowUi::XWindowUi;
  std::string report;
  void ReportBox(XUpdaterState* state, const std::string& text, ReportIcon icon) override {
    report = text;
    XWindowUi::ReportBox(state, text, icon);
  }
};

class WindowedRunTest : public velor::ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    root_ = scratch_("root/");
    sample_ = std::string(VELOR_TARIFF_DATA) + "/sample/";
    next_ = std::string(VELOR_TARIFF_DATA) + "/version-9.0/";
    ASSERT_TRUE(fs::exists(sample_) && fs::exists(next_));
    fs::copy(sample_, root_, fs::copy_options::recursive);
    // The files that differ, packed with the archive password.
    const Tree a = Snapshot(sample_), b = Snapshot(next_);
    std::string names;
    for (const auto& [name, node] : b)
      if (!a.contains(name) || !(a.at(name) == node)) names += " " + name;
    zip_ = scratch_("1_1.zip");
    ASSERT_EQ(std::system(("cd " + next_ + " && zip -q -P quopa " + zip_ + names).c_str()), 0);
    host_.SetOwner(&ui_);
  }
  // Offers the next version; `stall_ms` holds the download's body back.
  void Offer(int stall_ms = 0) {
    server_.Push(StatusReply(-202, {"VELORUPDATERMODULE: 1|1|9|0|20240315|Tablas"}));
    updtest::Reply body = StatusReply(-202, {}, ReadFile(zip_));
    body.stallMs = stall_ms;
    body.before = [this] { downloading_ = true; };
    server_.Push(body);
    server_.Push(StatusReply(-201));
  }
  int Run(std::vector<std::string> extra) {
    std::vector<std::string> args{"-root:" + root_, "-url:" + server_.Url(), "-ver:@1|1|8|30|",
                                  "-log"};
    for (std::string& a : extra) args.push_back(a);
    InitSetup setup;
    setup.defaultUrl = server_.Url();
    setup.ui = &ui_;
    setup.phases = &phases_;
    return XUpdRun(ArgsFromVector(args), setup);
  }
  // Answers the windows from the event loop: `on_modal` for each modal
  // window as it comes up (once each), `on_progress` while the progress
  // window shows and no modal one does.
  void Answer(std::function<void(QWidget*)> on_modal, std::function<void(gui::XProgressDlg*)> on_progress = {}) {
    poll_ = std::make_unique<QTimer>();
    poll_->setInterval(10);
    QObject::connect(poll_.get(), &QTimer::timeout, [this, on_modal, on_progress] {
      if (done_) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->isVisible()) {
        // Marked on the widget: a later window may reuse a gone one's address.
        if (modal->property("answered").toBool()) return;
        modal->setProperty("answered", true);
        modal->activateWindow();
        QTest::qWaitForWindowActive(modal, 1000);
        on_modal(modal);
        return;
      }
      if (auto* w = ShownProgressWindow()) {
        if (!progress_pictured_) {
          progress_pictured_ = true;
          Picture(w, "updater_run_progress");
        }
        if (on_progress) on_progress(w);
      }
    });
    poll_->start();
  }
  void Finished() { done_ = true; }

  Scratch scratch_;
  std::string root_, sample_, next_, zip_;
  updtest::Server server_;
  gui::QtHost host_;
  ReportingUi ui_{&host_};
  ServerPhases phases_;
  std::unique_ptr<QTimer> poll_;  // the user, for this test only
  bool done_ = false, progress_pictured_ = false;
  std::atomic<bool> downloading_{false};  // the server is answering the UPDATE
};

QWidget* Focused(QWidget* w) {
  QWidget* f = w->focusWidget();
  return f ? f : w;
}

TEST_F(WindowedRunTest, TheUserPicksTheUpdateAndTheTablesAreUpdated) {
  Offer();
  std::vector<std::string> seen;
  Answer([&](QWidget* modal) {
    if (auto* dlg = dynamic_cast<gui::XConfirmDlg*>(modal)) {
      seen.push_back("selection");
      gui::XTreeList* tree = dlg->Tree();
      const velor::ui::Rect box = tree->Model().StateImage(0);
      const QPoint at(box.left + 4, box.top + 4);
      const auto ticked = [&] { return tree->Model().Rows()[0].ticked; };
      QTest::mouseClick(tree, Qt::LeftButton, {}, at);  // untick
      const bool unticked = !WaitForValue(ticked, false);
      QTest::mouseClick(tree, Qt::LeftButton, {}, at);  // tick
      if (unticked && WaitForValue(ticked, true)) seen.push_back("untick, tick");
      Picture(dlg, "updater_run_selection");
      QTest::mouseClick(static_cast<QPushButton*>(gui::FindControl(dlg, gui::kIdAccept)),
                        Qt::LeftButton);
      return;
    }
    seen.push_back("report");
    Picture(modal, "updater_run_report");
    QTest::keyClick(Focused(modal), Qt::Key_Return);
  });
  const int exit = Run({"-ui+", "-backup"});
  Finished();
  EXPECT_EQ(0, exit) << ui_.report;
  EXPECT_EQ((std::vector<std::string>{"selection", "untick, tick", "report"}), seen);
  EXPECT_TRUE(progress_pictured_);
  EXPECT_NE(std::string::npos, ui_.report.find("Actualizado: Tablas")) << ui_.report;
  fs::remove(root_ + "updater.log");
  fs::remove(root_ + "1_1_8_30.zip");
  EXPECT_EQ(Snapshot(next_), Snapshot(root_));
}

TEST_F(WindowedRunTest, CancelDuringASlowDownloadChangesNothing) {
  Offer(/*stall_ms=*/4000);
  const Tree before = Snapshot(root_);
  bool pressed = false;
  Answer(
      [&](QWidget* modal) {
        if (auto* dlg = dynamic_cast<gui::XConfirmDlg*>(modal)) {
          QTest::mouseClick(static_cast<QPushButton*>(gui::FindControl(dlg, gui::kIdAccept)),
                            Qt::LeftButton);
        } else if (pressed && !ui_.report.empty()) {
          Picture(modal, "updater_run_cancelled_report");
          QTest::keyClick(Focused(modal), Qt::Key_Return);
        } else {
          Picture(modal, "updater_run_cancel_question");
          QTest::keyClick(Focused(modal), Qt::Key_S, Qt::AltModifier);  // "Sí"
        }
      },
      [&](gui::XProgressDlg* w) {
        if (!pressed && downloading_) {
          pressed = true;
          // From a timer of its own: the question's loop must see this one's
          // next ticks, and a timer does not fire inside its own handler.
          QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_Escape); });
        }
      });
  const int exit = Run({"-ui+"});
  Finished();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(4, exit);
  EXPECT_NE(std::string::npos, ui_.report.find("cancelado por el usuario")) << ui_.report;
  Tree after = Snapshot(root_);
  after.erase("updater.log");
  EXPECT_EQ(before, after);
}

TEST_F(WindowedRunTest, AutoShowsNoSelectionDialog) {
  Offer();
  bool selection = false;
  Answer([&](QWidget* modal) {
    if (dynamic_cast<gui::XConfirmDlg*>(modal)) selection = true;
    QTest::keyClick(Focused(modal), Qt::Key_Return);
  });
  EXPECT_EQ(0, Run({"-ui+", "-auto"}));
  Finished();
  EXPECT_FALSE(selection);
  EXPECT_FALSE(ui_.report.empty()) << "the report still shows";
}

// The program itself with "-ui" but no display: no window, no report, the
// run goes on silent.
TEST(UpdaterWithoutDisplayTest, RunsSilent) {
  Scratch root;
  updtest::Server server;
  server.Push(StatusReply(-201));
  std::vector<std::string> all{UPDATER_PROGRAM, "-root:" + root.path(), "-console", "-log:-1",
                               "-ui", "-url:" + server.Url(), "-ver:@1|1|8|30|"};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "TZ=UTC"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = root("console.txt");
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  ASSERT_EQ(0, posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status)) << "nothing newer";
  const std::string console = ReadFile(out);
  EXPECT_NE(std::string::npos, console.find("Fallo al inicializar libreria.")) << console;
  EXPECT_EQ(std::string::npos, console.find("Lanzando ventana.")) << console;
}

}  // namespace
}  // namespace velor::updater::testing
