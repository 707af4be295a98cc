/*
 * Runs real programs through Start and Poll and checks what reaches them and what comes back. The
 * fixture gives each test its own temporary folder and names the probe's output file in the
 * environment, which Start passes on. Programs run alongside the test, so it polls with a deadline
 * for the child's end or for the report file. Two tests finish by asking the kernel whether the
 * process has children left.
 */
#include "spawn/spawn.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace velor::spawn {
namespace {

class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "spawn_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    out_ = dir_ + "/probe.out";
    ::setenv("SPAWN_PROBE_OUT", out_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SPAWN_PROBE_OUT");
    ::unsetenv("SPAWN_PROBE_EXIT");
    std::string command = "rm -rf '" + dir_ + "'";
    (void)!std::system(command.c_str());
  }
  // The probe's report, waiting up to a few seconds for it to appear.
  std::string Report() {
    // Being able to open the file is proof of a whole report, since the probe renames it into
    // place when finished; 500 tries 10 ms apart give up after about 5 seconds.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(out_);
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(no report)";
  }
  std::string dir_, out_;
};

TEST_F(SpawnTest, ArgumentsFolderAndDescriptorsReachTheProgramAsGiven) {
  // A descriptor that would be inherited if the start did not shed it.
  int leaked = ::open("/dev/null", O_RDONLY);
  // Below 3 the descriptor would be inherited by design, and the fds check would prove nothing.
  ASSERT_GE(leaked, 3);
  // Signal settings of the caller that must not reach the program.
  sigset_t block, saved;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &saved), 0);
  auto old_pipe = ::signal(SIGPIPE, SIG_IGN);
  ::setenv("SPAWN_PROBE_EXIT", "7", 1);
  Child child;
  // The blanks, empty string, quotes and shell characters would change or vanish if a shell parsed
  // the arguments.
  ASSERT_EQ(Start({SPAWN_PROBE, "a b", "", "\"q\"", "$HOME;|*"}, dir_, Mode::kWaitable, &child),
            0u);
  EXPECT_GT(child.pid, 0);
  bool ended = false;
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    // Polling stops once ended is true: that call reaped the child, so another wait on its pid
    // would fail.
    ASSERT_EQ(Poll(child, &ended, &code), 0u);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(Report(), "cwd=" + dir_ +
                          "\nfds=0,1,2\nsignals=\narg=a b\narg=\narg=\"q\"\narg=$HOME;|*\n");
  ::close(leaked);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ::signal(SIGPIPE, old_pipe);
}

TEST_F(SpawnTest, PollSeesTheEndWithoutBlocking) {
  // The program runs until the test lets it end, however slowly the test
  // itself gets to poll.
  const std::string gate = dir_ + "/gate";
  Child child;
  ASSERT_EQ(Start({"/bin/sh", "-c", "while [ ! -e '" + gate + "' ]; do sleep 0.01; done"}, "",
                  Mode::kWaitable, &child),
            0u);
  // Starts true so that the check below shows Poll itself writes false.
  bool ended = true;
  int code = -1;
  ASSERT_EQ(Poll(child, &ended, &code), 0u);
  EXPECT_FALSE(ended);
  std::ofstream(gate).put('x');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Poll(child, &ended, &code), 0u);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(code, 0);
  // A default Child has pid 0, which Poll rejects before waitpid, where 0 would mean any child in
  // the process group.
  Child none;
  EXPECT_EQ(Poll(none, &ended, &code), 6u);
}

TEST_F(SpawnTest, FailuresAreReportedByTheStart) {
  std::string plain = dir_ + "/plain.txt";
  std::ofstream(plain) << "not a program";
  ::chmod(plain.c_str(), 0644);
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string folder;
    std::uint32_t code;
  } cases[] = {
      {"empty vector", {}, "", 87},
      {"empty program", {""}, "", 87},
      {"missing program", {dir_ + "/nothing"}, "", 2},
      {"no search of PATH", {"sleep", "0"}, dir_, 2},
      {"missing folder", {"/bin/true"}, dir_ + "/nowhere", 2},
      {"not executable", {plain}, "", 5},
  };
  for (const Case& c : cases) {
    for (Mode mode : {Mode::kWaitable, Mode::kDetached}) {
      Child child;
      // A leftover pid shows that Start resets the child on failure too, even when it returns
      // before forking.
      child.pid = 99;
      EXPECT_EQ(Start(c.argv, c.folder, mode, &child), c.code) << c.what;
      EXPECT_EQ(child.pid, 0) << c.what;
    }
  }
  // Nothing was left to reap.
  int status;
  // ECHILD means no children at all; a running one would give 0 and a zombie its pid.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(SpawnTest, ADetachedProgramRunsAndLeavesNoChild) {
  Child child;
  ASSERT_EQ(Start({SPAWN_PROBE, "x"}, dir_, Mode::kDetached, &child), 0u);
  EXPECT_EQ(child.pid, 0);
  // Start returns once exec succeeds, so Report has to wait for the probe to finish writing.
  EXPECT_EQ(Report(), "cwd=" + dir_ + "\nfds=0,1,2\nsignals=\narg=x\n");
  int status;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace velor::spawn
