/*
 * Checks Take against a model of the sharing rule, then across processes and under injected lock
 * failures. Each holder gets its own open of the fixture's file, because the locks belong to the
 * open file description. Closing that descriptor is what releases its markers, so a new case
 * starts without old ones.
 */
#include "sharemode/sharemode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fault/fault.h"

namespace velor::sharemode {
namespace {

// Every mode an open can ask for.
constexpr Sharing kModes[] = {
    {false, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
    {true, false, false},  {true, true, false},  {true, false, true},  {true, true, true},
};

// Windows' rule: each open must grant what the other one does.
bool Compatible(Sharing a, Sharing b) {
  // Example: a is "rw +shr" and b is "r +shr +shw". b does not write and shares writing, so they
  // pass; if b dropped +shw, a's write access would make them clash.
  return a.share_read && b.share_read && (!b.write_access || a.share_write) &&
         (!a.write_access || b.share_write);
}

std::string Describe(Sharing s) {
  return std::string(s.write_access ? "rw" : "r") + (s.share_read ? " +shr" : "") +
         (s.share_write ? " +shw" : "");
}

class ShareModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "sharemode_test_" + std::to_string(::getpid());
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  void TearDown() override { ::unlink(path_.c_str()); }
  int Open() { return ::open(path_.c_str(), O_RDWR | O_CLOEXEC); }

  std::string path_;
};

TEST_F(ShareModeTest, EveryPairOfModesWithinOneProcess) {
  for (Sharing first : kModes) {
    for (Sharing second : kModes) {
      int a = Open(), b = Open();
      ASSERT_EQ(Take(a, first), 0u);
      EXPECT_EQ(Take(b, second), Compatible(first, second) ? 0u : 32u)
          << Describe(first) << " then " << Describe(second);
      ::close(b);
      ::close(a);
      // Closing drops the markers: the second mode now stands alone.
      int c = Open();
      EXPECT_EQ(Take(c, second), 0u) << Describe(second) << " after the first closed";
      ::close(c);
    }
  }
}

TEST_F(ShareModeTest, AnotherProcessIsRefusedToo) {
  int a = Open();
  ASSERT_EQ(Take(a, {true, false, false}), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the file anew: the inherited descriptor shares a's open file description, so
    // its locks would not conflict with a's.
    int b = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ::_exit(static_cast<int>(Take(b, {false, true, true})));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 32);
  ::close(a);
}

TEST_F(ShareModeTest, FailedLockCallsGiveTheirNumbers) {
  fault::Scope faults;
  struct Case {
    int error;
    std::uint32_t code;
  } cases[] = {{EAGAIN, 32u}, {EACCES, 32u}, {ENOLCK, 31u}, {EBADF, 6u}};
  for (const Case& c : cases) {
    int fd = Open();
    // Failing the first lock call hits the kReads marker, which Take sets before any query.
    fault::FailNth(fault::Op::kLock, 1, c.error);
    EXPECT_EQ(Take(fd, {true, true, true}), c.code) << c.error;
    fault::Reset();
    ::close(fd);
  }
  // A conflict query that fails counts as a conflict.
  int fd = Open();
  // This mode sets just one marker, so lock call 2 is the first conflict query; EIO there yields
  // 32 rather than a number of its own.
  fault::FailNth(fault::Op::kLock, 2, EIO);
  EXPECT_EQ(Take(fd, {false, true, true}), 32u);
  ::close(fd);
}

}  // namespace
}  // namespace velor::sharemode
