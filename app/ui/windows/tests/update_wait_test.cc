/*
 * Checks how the program runs an external updater: it starts a stub, waits, and reports through a
 * return value and an exit code. The stub takes its orders from STUB_ environment variables and
 * writes what it saw to a record file, which the tests read back. RunAndListen also has a lock
 * file in the folder given as its third argument, hooks that disable and enable the main window,
 * and a quit message that ends the program. RunAndWait is checked for its exit code and for a
 * program that cannot start.
 */
#include "windows/update_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "lockfile/lockfile.h"
#include "ui/headless/headless.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Runs the stub as the updater with the given environment settings.
class RunAndListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so settings left by an earlier test would
    // steer this stub too.
    for (const char* v : {"STUB_RECORD", "STUB_SEND", "STUB_SIGNAL", "STUB_EXIT", "STUB_SLEEP_MS"})
      unsetenv(v);
    setenv("STUB_RECORD", record().c_str(), 1);
  }
  std::string record() const { return dir_.path() + "record.txt"; }
  // Must match the name the waiting code builds from its own process id: process 4321 gives
  // upd4321.lck.
  std::string lock() const { return dir_.path() + "upd" + std::to_string(getpid()) + ".lck"; }
  bool Run(int* code) {
    UpdateWaitHooks hooks;
    // Each call adds one entry to both vectors, so equal indexes describe the same moment. They
    // are not cleared between runs of one test.
    hooks.set_main_enabled = [this](bool on) {
      enabled_.push_back(on);
      waiting_seen_.push_back(WaitingForUpdater());
    };
    return RunAndListen({UPDATE_STUB, "-ui+"}, dir_.path(), dir_.path(), hooks, code);
  }

  ui::headless::Headless ui_;
  TempDir dir_;
  std::vector<bool> enabled_;
  std::vector<bool> waiting_seen_;
};

TEST_F(RunAndListenTest, ExitCodesAndLookAlikeDatagrams) {
  struct Case {
    const char* what;
    const char* exit;
    const char* signal;
    const char* send;
    int code;
  } cases[] = {
      {"updated", "0", nullptr, nullptr, 0},
      {"nothing to update", "1", nullptr, nullptr, 1},
      {"available", "2", nullptr, nullptr, 2},
      {"failed", "4", nullptr, nullptr, 4},
      {"killed", nullptr, "9", nullptr, 128 + SIGKILL},
      {"upper-case text", "1", nullptr, "QUIT", 1},
      {"longer text", "1", nullptr, "quitx", 1},
  };
  for (const Case& c : cases) {
    // A null field in a case means unset, so what the case before it set must go first.
    for (const char* v : {"STUB_SEND", "STUB_SIGNAL", "STUB_EXIT"}) unsetenv(v);
    if (c.exit) setenv("STUB_EXIT", c.exit, 1);
    if (c.signal) setenv("STUB_SIGNAL", c.signal, 1);
    if (c.send) setenv("STUB_SEND", c.send, 1);
    int code = -1;
    EXPECT_TRUE(Run(&code)) << c.what;
    EXPECT_EQ(c.code, code) << c.what;
    EXPECT_NE(0, access(lock().c_str(), F_OK)) << c.what << ": the lock file is gone";
  }
}

TEST_F(RunAndListenTest, ChildSeesItsArgumentsFolderAndOnlyThreeDescriptors) {
  int code = -1;
  ASSERT_TRUE(Run(&code));
  std::string text = ReadFile(record());
  EXPECT_NE(std::string::npos, text.find(std::string(UPDATE_STUB) + "\n-ui+\n-notif:")) << text;
  EXPECT_NE(std::string::npos, text.find("|" + lock() + "\n")) << text;
  // The working directory is reported without a trailing slash, which dir_.path() has.
  std::string folder = dir_.path().substr(0, dir_.path().size() - 1);
  EXPECT_NE(std::string::npos, text.find("cwd=" + folder + "\n")) << text;
  EXPECT_NE(std::string::npos, text.find("fds=0,1,2,\n")) << text;
  EXPECT_EQ((std::vector<bool>{false, true}), enabled_);
  // The waiting flag is still off when the window is disabled and already off again when it is
  // enabled.
  EXPECT_EQ((std::vector<bool>{false, false}), waiting_seen_);
}

TEST_F(RunAndListenTest, MainWindowDisabledWhileWaiting) {
  // Keeps the stub alive long enough for the message pump to run while the wait is on.
  setenv("STUB_SLEEP_MS", "300", 1);
  std::vector<bool> during;
  ui_.SetPumpHook([&] { during.push_back(WaitingForUpdater()); });
  int code = -1;
  ASSERT_TRUE(Run(&code));
  // Without this check the next comparison would pass on two empty vectors.
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(std::vector<bool>(during.size(), true), during);
  EXPECT_EQ((std::vector<bool>{false, true}), enabled_);
  EXPECT_FALSE(WaitingForUpdater());
}

TEST_F(RunAndListenTest, LeftoverLocks) {
  // A live holder: code 0 and nothing started.
  lockfile::Holder other;
  ASSERT_EQ(0u, lockfile::Hold(lock(), &other));
  int code = -1;
  EXPECT_FALSE(Run(&code));
  EXPECT_EQ(0, code);
  // The stub writes this file when it runs, so its absence shows that nothing was started.
  EXPECT_NE(0, access(record().c_str(), F_OK));
  EXPECT_TRUE(enabled_.empty());
  other.Release();

  // A stale file nobody holds: cleared, and the run goes on.
  testing::WriteFile(lock());
  // The refused run left 0 in code; a stub exit of 1 makes the new result distinguishable.
  setenv("STUB_EXIT", "1", 1);
  EXPECT_TRUE(Run(&code));
  EXPECT_EQ(1, code);
}

TEST_F(RunAndListenTest, ProgramThatCannotStart) {
  UpdateWaitHooks hooks;
  hooks.set_main_enabled = [this](bool on) { enabled_.push_back(on); };
  int code = -1;
  EXPECT_FALSE(RunAndListen({dir_.path() + "missing"}, "", dir_.path(), hooks, &code));
  // The false return tells this 2 from a stub that ran and exited with 2, for which Run returns
  // true.
  EXPECT_EQ(2, code);
  // The window must be enabled again even though no program ran.
  EXPECT_EQ((std::vector<bool>{false, true}), enabled_);
  EXPECT_NE(0, access(lock().c_str(), F_OK));
}

TEST_F(RunAndListenTest, QuitEndsTheProgramAndItsExitRemovesTheLock) {
  std::string saved = dir_.path() + "saved";
  // The statement runs in a child process, because a quit message ends the whole program. The
  // expected status 0 is neither the stub's 4 nor the 9 after the call. Variables set inside stay
  // in the child, but its files can be read here.
  EXPECT_EXIT(
      {
        setenv("STUB_SEND", "quitNUL", 1);
        setenv("STUB_EXIT", "4", 1);
        UpdateWaitHooks hooks;
        hooks.save_session = [&] { testing::WriteFile(saved, "keys"); };
        int code = 0;
        RunAndListen({UPDATE_STUB}, "", dir_.path(), hooks, &code);
        _exit(9);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ("keys", ReadFile(saved));
  // The stub saw the lock file (its name carries the child's pid); the
  // program's exit removed it.
  const std::string args = ReadFile(record());
  EXPECT_NE(std::string::npos, args.find("|" + dir_.path() + "upd")) << args;
  // lock() would use this process's id, not the child's, so the folder is searched for the name
  // pattern instead.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    std::string name = e.path().filename().string();
    // Eight characters is the shortest lock name: "upd", one digit and ".lck".
    if (name.rfind("upd", 0) == 0 && name.size() >= 8 && name.substr(name.size() - 4) == ".lck")
      ADD_FAILURE() << "left behind: " << name;
  }
}

// Has no fixture, so it makes its own headless platform and unsets STUB_EXIT itself.
TEST(RunAndWaitTest, ExitCodeAndFailure) {
  ui::headless::Headless ui;
  setenv("STUB_EXIT", "arg", 1);
  int code = -1;
  EXPECT_TRUE(RunAndWait({UPDATE_STUB, "-remove"}, &code));
  EXPECT_EQ(3, code);
  EXPECT_FALSE(RunAndWait({"/nonexistent/bellman"}, &code));
  EXPECT_EQ(2, code);
  unsetenv("STUB_EXIT");
}

}  // namespace
}  // namespace velor::navi
