/*
 * Runs the whole updater through XUpdRun with recording phases and a recording UI, and checks the
 * order of calls, the exit code, the log and the report. Both recorders append to one journal, so
 * the sequence across them can be compared as a single list. A test may set a phase's result or
 * give it code to run in the middle of the run. Further tests have the run start a probe program
 * at its end, or launch the built updater as a separate process.
 */
#include "run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "fixture.h"
#include "init.h"
#include "log.h"
#include "progress_event.h"
#include "report.h"
#include "sharemode/sharemode.h"
#include "ui/headless/headless.h"

namespace velor::updater {
namespace {

using testing::Journal;
using testing::RecordingPhases;
using testing::RecordingUi;
using testing::Scratch;
using ui::headless::Answer;
using ui::headless::Headless;
using ui::headless::Key;

// Run parses the arguments and hands XUpdRun the scratch root and both recorders. The recorders
// hold a pointer to journal_, which is declared before them and so outlives them.
class RunTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    return XUpdRun(ArgsFromVector(args), testing::Setup(root_, &ui_, &phases_));
  }
  // The journal without the release calls (checked on their own).
  Journal Steps() {
    Journal out;
    for (const std::string& s : journal_)
      if (s.find("release") == std::string::npos) out.push_back(s);
    return out;
  }

  Scratch root_;
  Journal journal_;
  RecordingUi ui_{&journal_};
  RecordingPhases phases_{&journal_};
  Headless screen_;
  const std::string ver_ = "-ver:@1|0|8|24|";
};

// The exit code condenses the result: updated gives 0, nothing newer 1, available but not
// installed 2, and the failures here 4. UPDATE follows QUERY when that returns kResultAvailable,
// and a failed connect ends the run before QUERY. The missing archive fails before the progress
// display starts, so its journal holds just the stop.
TEST_F(RunTest, PhasesInOrderAndTheExitCodeMap) {
  root_.Write("upd.zip", "PK");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, int> results;
    Journal steps;
    int result, exit_code;
  } cases[] = {
      {"a local archive: opened, then installed", {"-file:upd.zip"}, {},
       {"progress start (none)", "install", "progress stop"}, kResultUpdated, 0},
      {"nothing newer", {ver_}, {}, {"progress start (none)", "connect", "query", "progress stop"},
       kResultNoUpdates, 1},
      {"available: UPDATE follows", {ver_}, {{"query", kResultAvailable}},
       {"progress start (none)", "connect", "query", "update", "progress stop"}, kResultUpdated, 0},
      {"available, not installed", {ver_}, {{"query", kResultAvailable}, {"update", kResultAvailable}},
       {"progress start (none)", "connect", "query", "update", "progress stop"}, kResultAvailable, 2},
      {"no connection: no QUERY", {ver_}, {{"connect", 12029}},
       {"progress start (none)", "connect", "progress stop"}, 12029, 4},
      {"a bad answer", {ver_}, {{"query", 13}}, {"progress start (none)", "connect", "query", "progress stop"}, 13, 4},
      {"a server failure", {ver_}, {{"query", kResultServerFailed}},
       {"progress start (none)", "connect", "query", "progress stop"}, kResultServerFailed, 4},
      {"the one status without a meaning", {ver_}, {{"query", -203}},
       {"progress start (none)", "connect", "query", "progress stop"}, -203, 4},
      {"a cancelled download", {ver_}, {{"query", kResultAvailable}, {"update", 1223}},
       {"progress start (none)", "connect", "query", "update", "progress stop"}, 1223, 4},
      {"a failed unzip", {"-file:upd.zip"}, {{"install", -103}},
       {"progress start (none)", "install", "progress stop"}, -103, 4},
      {"a failed start: no phase", {"-file:none.zip"}, {}, {"progress stop"}, 2, 4},
  };
  for (const Case& c : cases) {
    journal_.clear();
    // Set afresh for each case, so that a result overridden in one does not leak into the next.
    phases_.results = {{"install", kResultUpdated}, {"connect", 0}, {"query", kResultNoUpdates},
                       {"update", kResultUpdated}};
    for (auto [k, v] : c.results) phases_.results[k] = v;
    EXPECT_EQ(Run(c.args), c.exit_code) << c.what;
    EXPECT_EQ(LastRunResult(), c.result) << c.what;
    EXPECT_EQ(Steps(), c.steps) << c.what;
    // XUpdFree releases the HTTP handles first, then the windows.
    ASSERT_GE(journal_.size(), 2u);
    EXPECT_EQ(journal_[journal_.size() - 2], "phases release") << c.what;
    EXPECT_EQ(journal_.back(), "ui release") << c.what;
  }
}

// The archive may be one the user can only read (a read-only medium,
// another user's file): it is opened for reading alone.
TEST_F(RunTest, TheLocalArchiveIsOpenForTheInstallUnlessSomeoneHoldsIt) {
  root_.Write("upd.zip", "PK");
  ::chmod(root_("upd.zip").c_str(), 0444);
  phases_.during["install"] = [](XUpdaterState* s) {
    // Checked inside the install phase, since the state has been freed by the time Run returns.
    EXPECT_GE(s->archiveFile, 0);
    EXPECT_EQ(s->archivePath, s->rootFolder + "upd.zip");
    // Read back from the descriptor, so the check holds even where the file's permissions would
    // not stop opening it for writing.
    EXPECT_EQ(::fcntl(s->archiveFile, F_GETFL) & O_ACCMODE, O_RDONLY);
  };
  EXPECT_EQ(Run({"-file:upd.zip", "-log"}), 0);
  // Another program has it open without sharing: no install.
  int holder = ::open(root_("upd.zip").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(sharemode::Take(holder, {true, false, false}), 0u);
  journal_.clear();
  EXPECT_EQ(Run({"-file:upd.zip", "-log"}), 4);
  // The result 32 stands for the sharing conflict. The journal shows that the progress display had
  // started but the install phase was not entered.
  EXPECT_EQ(LastRunResult(), 32);
  EXPECT_EQ(Steps(), (Journal{"progress start (none)", "progress stop"}));
  EXPECT_NE(root_.Read("updater.log").find("Error abriendo archivo. Codigo: 32.\r\n"),
            std::string::npos);
  ::close(holder);
}

TEST_F(RunTest, LogLevelZeroCreatesAnEmptyFile) {
  root_.Write("updater.log", "the last run's lines");
  // The old lines go even though level 0 lets nothing through, so an empty file afterwards belongs
  // to this run.
  Run({ver_, "-log:0"});
  EXPECT_TRUE(std::filesystem::exists(root_("updater.log")));
  EXPECT_EQ(root_.Read("updater.log"), "");
}

TEST_F(RunTest, AnHttpStatusFailsWithItsNumber) {
  phases_.results["query"] = 404;
  phases_.during["query"] = [](XUpdaterState* s) { s->httpStatus = 404; };
  // The answer is queued ahead, because the message box of the report has to be closed before Run
  // can return.
  screen_.Queue(Answer::Press(Key::Enter));
  EXPECT_EQ(Run({ver_, "-ui"}), 4);
  EXPECT_NE(ui_.report_text.find("Codigo: 404\nEstado HTTP 404."), std::string::npos)
      << ui_.report_text;
}

TEST_F(RunTest, CancelInTheQueryStopsBeforeUpdate) {
  phases_.results["query"] = kResultAvailable;
  // The query reports an available update and cancels at the same time, so the run must look at
  // the flag before it goes on to UPDATE. The result stays kResultAvailable, hence exit code 2.
  phases_.during["query"] = [](XUpdaterState* s) { s->Set(XUPD_CANCELLED); };
  screen_.Queue(Answer::Press(Key::Enter));
  EXPECT_EQ(Run({ver_, "-ui"}), 2);
  EXPECT_EQ(Steps(), (Journal{"ui init", "progress start", "connect", "query", "event 17 1",
                              "report", "progress stop"}));
  EXPECT_EQ(ui_.report_text, "Proceso cancelado por el usuario.");
  ASSERT_EQ(screen_.Dialogs().size(), 1u);
  EXPECT_EQ(screen_.Dialogs()[0].message.icon, ui::MessageIcon::Information);
}

TEST_F(RunTest, TheReportAlsoFollowsAFailedStart) {
  screen_.Queue(Answer::Press(Key::Enter));
  // Neither -ver: nor -file: is given, so the start fails with 13 for missing parameters. The UI
  // is initialised by then, which lets the report be shown.
  EXPECT_EQ(Run({"-ui", "-log"}), 4);
  // The window gate comes before the report even when the start failed
  // before reaching it.
  EXPECT_EQ(Steps(), (Journal{"ui init", "event 17 1", "report", "progress stop"}));
  EXPECT_EQ(ui_.report_icon, ReportIcon::kError);
  EXPECT_NE(ui_.report_text.find("Codigo: 13\n"), std::string::npos);
  EXPECT_NE(ui_.report_text.find(root_("updater.log")), std::string::npos);
  EXPECT_EQ(screen_.Dialogs().size(), 1u);
  EXPECT_EQ(screen_.Dialogs()[0].caption, std::string(kBoxCaption.view()));
  std::string log = root_.Read("updater.log");
  EXPECT_NE(log.find("Error. Faltan parametros. Codigo: 13.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Terminando proceso. Codigo de salida: 13.\r\n"), std::string::npos);
}

TEST_F(RunTest, TheEventCallbackDuringTheRun) {
  phases_.during["connect"] = [](XUpdaterState* s) {
    EXPECT_EQ(s->onEvent, &XProgressEvent);
    // Events 1 and 2 carry body bytes: the UI sees them first, then the body sink of the phases,
    // whose result the event returns. Event 17 sets or clears XUPD_NO_CANCEL by its number, and
    // event 4 returns 0 without leaving a journal entry.
    const char chunk[] = "abc";
    EXPECT_EQ(s->onEvent(s, 1, chunk, 3), 0);
    EXPECT_EQ(s->onEvent(s, 9, "Descargando...", 0), 0);
    EXPECT_EQ(s->onEvent(s, 17, nullptr, 1), 0);
    EXPECT_TRUE(s->Has(XUPD_NO_CANCEL));
    EXPECT_EQ(s->onEvent(s, 17, nullptr, 0), 0);
    EXPECT_FALSE(s->Has(XUPD_NO_CANCEL));
    EXPECT_EQ(s->onEvent(s, 4, nullptr, 0), 0);
  };
  phases_.during["query"] = [this](XUpdaterState* s) {
    phases_.body_result = 112;
    EXPECT_EQ(s->onEvent(s, 2, "x", 1), 112) << "the sink's failure is the event's";
  };
  screen_.Queue(Answer::Press(Key::Enter));
  Run({ver_, "-ui"});
  EXPECT_EQ(Steps(), (Journal{"ui init", "progress start", "connect", "event 1 3", "body 1 3",
                              "event 9 Descargando...0", "event 17 1", "event 17 0", "query",
                              "event 2 1", "body 2 1", "event 17 1", "report", "progress stop"}));
}

// Cancelling is still open in the first round. In the second, event 17 has set the no-cancel flag
// before the signal is sent.
TEST_F(RunTest, ConsoleSignalsCancelUnlessCancellingIsOver) {
  for (bool closed : {false, true}) {
    journal_.clear();
    phases_.during["connect"] = [this, closed](XUpdaterState* s) {
      if (closed) XProgressEvent(s, 17, nullptr, 1);
      ::kill(::getpid(), SIGINT);
      // The signal's thread logs its verdict; the run goes on once it has.
      const char* verdict = closed ? "Ya no se puede cancelar el proceso." : "Cancelando.";
      // The deadline turns a verdict that does not come into failed checks below instead of a
      // hang.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (root_.Read("updater.log").find(verdict) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    Run({ver_, "-console", "-log:4"});
    std::string log = root_.Read("updater.log");
    EXPECT_NE(log.find("El usuario quiere cancelar la operacion.\r\n"), std::string::npos);
    if (closed) {
      EXPECT_NE(log.find("Ya no se puede cancelar el proceso.\r\n"), std::string::npos) << log;
      // This can hold in the second round because a run starts with an empty log file, so the
      // first round's line is gone.
      EXPECT_EQ(log.find("Cancelando."), std::string::npos);
    } else {
      EXPECT_NE(log.find("Cancelando.\r\n"), std::string::npos) << log;
    }
  }
}

TEST_F(RunTest, ASecondRunOnTheSameRootLeavesTheFirstLogWhole) {
  // Called by hand, as this test goes to XUpdInit directly and not through XUpdRun. XUpdFree waits
  // until the end, so that the first run still holds its log while the second one is running.
  XLogInit();
  InitSetup setup = testing::Setup(root_, &ui_, &phases_);
  XUpdaterState* first = nullptr;
  ASSERT_EQ(XUpdInit(&first, ArgsFromVector({ver_, "-log"}), setup), 0);
  std::string before = root_.Read("updater.log");
  ASSERT_NE(before.find("Iniciando Updater v.1.26.\r\n"), std::string::npos);
  // The second run is another process, as it would be.
  std::string command = std::string(UPDATER_PROGRAM) + " -root:" + root_.path() +
                        " -log -ver:@1\\|0\\|8\\|24\\|";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(root_.Read("updater.log"), before);
  XUpdFree(first);
  XLogTerm();
}

// The program at the end, through the probe that records what it got.
class ExecTest : public RunTest {
 protected:
  void SetUp() override {
    out_ = root_("probe.out");
    ::setenv("SPAWN_PROBE_OUT", out_.c_str(), 1);
    // A copy inside the scratch root puts the probe in a known folder, which the test of a
    // relative -exec: relies on.
    std::filesystem::copy_file(SPAWN_PROBE, root_("probe"));
    ::chmod(root_("probe").c_str(), 0755);
  }
  void TearDown() override { ::unsetenv("SPAWN_PROBE_OUT"); }
  // Polls for up to 20 seconds, since the program may still be working when Run returns. The
  // fallback text makes a program that did not run show up as a plain mismatch.
  std::string Report() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::exists(out_)) return root_.Read("probe.out");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(no report)";
  }
  std::string out_;
};

TEST_F(ExecTest, StartedAfterAFailedStartWithItsArgumentsAndFolder) {
  ::mkdir(root_("bin").c_str(), 0755);
  std::filesystem::copy_file(SPAWN_PROBE, root_("bin/probe"));
  ::chmod(root_("bin/probe").c_str(), 0755);
  // No "-ver:": the start fails with 13, the program still runs.
  // "-console" blocks SIGINT and SIGTERM for its own use; the program gets
  // neither blocked.
  EXPECT_EQ(Run({"-exec:" + root_("bin/probe"), "-params:\"a b\" c  \"\" $HOME;", "-log",
                 "-console"}),
            4);
  // The empty quoted argument vanishes, the quoted blank stays inside its argument, and $HOME;
  // arrives as written, unexpanded. The working folder is the program's own, and descriptors
  // beyond 0 to 2 are not passed on.
  EXPECT_EQ(Report(),
            "cwd=" + root_("bin") + "\nfds=0,1,2\nsignals=\narg=a b\narg=c\narg=$HOME;\n");
  std::string log = root_.Read("updater.log");
  EXPECT_NE(log.find("Ejecutando \"" + root_("bin/probe") + "\" \"a b\" c  \"\" $HOME;.\n"),
            std::string::npos)
      << log;
}

TEST_F(ExecTest, ARelativeProgramIsTakenFromTheRoot) {
  // The current folder holds a program of the same name that must not run.
  Scratch elsewhere;
  std::filesystem::copy_file(SPAWN_PROBE, elsewhere("probe"));
  std::string here = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  ::setenv("SPAWN_PROBE_EXIT", "0", 1);
  Run({ver_, "-exec:probe"});
  // The current folder belongs to the whole process, so it is put back before anything is checked.
  std::filesystem::current_path(here);
  ::unsetenv("SPAWN_PROBE_EXIT");
  std::string root = root_.path();
  // Drops the slash at the end of the scratch path, which the reported folder does not have.
  root.pop_back();
  // Both copies would write to the same output file, so the folder is what tells which one ran.
  EXPECT_EQ(Report(), "cwd=" + root + "\nfds=0,1,2\nsignals=\n");
}

TEST_F(ExecTest, TooLongOrMissingIsLoggedNotStarted) {
  struct Case {
    std::string exec;
    const char* line;
  } cases[] = {{"/" + std::string(kMaxFolder, 'e'), "Error al ejecutar. Codigo: 206.\r\n"},
               {root_("nothing"), "Error al ejecutar. Codigo: 2.\r\n"},
               {"bin/probe", "Error al ejecutar. Codigo: 2.\r\n"}};
  // The relative bin/probe is looked up under the root, which holds probe but no bin folder here.
  // The missing probe output at the end shows that none of the three was started.
  for (const Case& c : cases) {
    Run({ver_, "-log:4", "-exec:" + c.exec});
    std::string log = root_.Read("updater.log");
    EXPECT_NE(log.find(c.line), std::string::npos) << c.exec << "\n" << log;
  }
  EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST(UpdaterProgramTest, RunsHeadlessFromTheCommandLine) {
  // The first case has no -console, so nothing may be printed and the exit code alone tells of the
  // failure.
  struct Case {
    std::string args;  // "ROOT" stands for the scratch folder
    int exit_code;
    const char* line;  // a line of stdout, and of the log file when there is one
    bool log_file;
  } cases[] = {
      {"", 4, nullptr, false},
      {"-console -root:ROOT -ver:@1\\|0\\|8\\|24\\|", 4, "Carpeta raiz: \"", false},
      {"-console -ui- -root:ROOT -log -ver:@1\\|0\\|8\\|24\\|", 4, "Carpeta raiz: \"", true},
      {"-console -ui -root:ROOT -log:7 -file:nada.zip", 4, "Error recuperando informacion de \"",
       true},
  };
  for (const Case& c : cases) {
    Scratch root;
    std::string args = c.args;
    if (std::size_t at = args.find("ROOT"); at != std::string::npos) args.replace(at, 4, root.path());
    // Without a display, so that "-ui" finds no window system.
    std::string command = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
                          std::string(UPDATER_PROGRAM) + " " + args;
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    int status = ::pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << args;
    EXPECT_EQ(std::filesystem::exists(root("updater.log")), c.log_file) << args;
    if (c.line) {
      EXPECT_NE(text.find(c.line), std::string::npos) << args << "\n" << text;
      if (c.log_file) {
        EXPECT_NE(root.Read("updater.log").find(c.line), std::string::npos) << args;
      }
    } else {
      EXPECT_EQ(text, "") << "silent without -console";
    }
  }
}

TEST(UpdaterProgramTest, AClosedStdoutIsNoConsole) {
  Scratch root;
  // The shell's >&- starts the program with descriptor 1 closed, and opening a file hands out the
  // lowest free number.
  std::string command = std::string(UPDATER_PROGRAM) + " -console -root:" + root.path() +
                        " -log -ver:@1\\|0\\|8\\|24\\| >&-";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  // The log file took descriptor 1; each line is in it once.
  std::string log = root.Read("updater.log");
  std::size_t first = log.find("Iniciando Updater");
  ASSERT_NE(first, std::string::npos) << log;
  // Console output sent to descriptor 1 would land in the log file too and put the line there
  // twice.
  EXPECT_EQ(log.find("Iniciando Updater", first + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace velor::updater
