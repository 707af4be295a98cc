/*
 * Exercises a file-backed lock through its life: free, held, released, and left behind by a
 * process that died. Each test works on one path inside its own temporary folder, and where a
 * second process is needed it forks a child and learns the outcome through the exit status or a
 * pipe. Probe reports the state and also removes a stale file, so the order of Probe and Hold
 * calls matters.
 */
#include "lockfile/lockfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velor::lockfile {
namespace {

class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/lockfile_test_XXXXXX";
    // mkdtemp writes the real name over the X characters, so it needs a writable buffer, which
    // then holds the folder's path.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir_ = pattern;
    path_ = dir_ + "/navi32.lck";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  bool Exists() const { return ::access(path_.c_str(), F_OK) == 0; }
  std::string dir_, path_;
};

TEST_F(LockFileTest, HeldUntilReleasedThenGone) {
  EXPECT_EQ(Probe(path_), State::kFree);
  Holder h;
  ASSERT_EQ(Hold(path_, &h), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Probe(path_), State::kHeld);
  Holder second;
  EXPECT_EQ(Hold(path_, &second), 80u);  // never shared by two holders
  EXPECT_FALSE(second.held());
  h.Release();
  EXPECT_FALSE(Exists());
  EXPECT_EQ(Probe(path_), State::kFree);
}

TEST_F(LockFileTest, HolderThatDiedLeavesAStaleFileThatProbeClears) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Holder h;
    if (Hold(path_, &h) != 0) ::_exit(1);
    ::_exit(0);  // no destructor: the file stays, its lock goes with the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(Exists());
  Holder h;
  // The dead child's file alone still makes Hold fail; only the Probe that follows clears the way.
  EXPECT_EQ(Hold(path_, &h), 80u);
  EXPECT_EQ(Probe(path_), State::kFree);
  EXPECT_FALSE(Exists());
  EXPECT_EQ(Hold(path_, &h), 0u);
}

TEST_F(LockFileTest, HeldByAnotherProcess) {
  // The child holds the lock until the test has looked (its end of `go`
  // closes), then ends.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    Holder h;
    char c = Hold(path_, &h) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(go[0], &c, 1);
    // _exit runs no destructor, so the child must release by hand to take the file away.
    h.Release();
    ::_exit(0);
  }
  ::close(go[0]);
  char c = 0;
  // Blocks until the child has tried the lock, so that Probe cannot run too early.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(Probe(path_), State::kHeld);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Probe(path_), State::kFree);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace velor::lockfile
