/*
 * Exercises the seam on a real temporary file: each test arms a rule, makes calls through the sys
 * wrappers and checks both their results and what reached the file. Setup, cleanup and some checks
 * use the bare system calls, which neither count nor fail. The kill rule is tried in a forked
 * child, since it would otherwise end the test run itself.
 */
#include "fault/fault.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace velor {
namespace {

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time off each other's file.
    path_ = ::testing::TempDir() + "fault_test_" + std::to_string(::getpid());
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  // Resets the seam before SetUp and again after TearDown, so no rule or count leaks into the next
  // test.
  fault::Scope scope_;
  std::string path_;
  int fd_ = -1;
};

TEST_F(FaultTest, NthCallFailsWithTheArmedErrno) {
  fault::FailNth(fault::Op::kWrite, 2, ENOSPC);
  EXPECT_EQ(sys::Pwrite(fd_, "abc", 3, 0), 3);
  errno = 0;
  EXPECT_EQ(sys::Pwrite(fd_, "abc", 3, 3), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(sys::Pwrite(fd_, "abc", 3, 3), 3);
  // The failed call counts too, although it never reached the kernel.
  EXPECT_EQ(fault::Calls(fault::Op::kWrite), 3);
  // Other operations are not touched.
  char buf[8];
  // Six bytes show that the third write landed at offset 3, where the failed one had left nothing.
  EXPECT_EQ(sys::Pread(fd_, buf, 6, 0), 6);
}

TEST_F(FaultTest, RunsOfFailuresAndEveryCallFromThenOn) {
  fault::FailNth(fault::Op::kRead, 1, EIO, 2);
  char buf[4];
  EXPECT_EQ(sys::Read(fd_, buf, 1), -1);
  EXPECT_EQ(sys::Read(fd_, buf, 1), -1);
  // The file is empty, so 0 is the real end of file and shows that the run of two failures is
  // over.
  EXPECT_EQ(sys::Read(fd_, buf, 1), 0);
  fault::FailNth(fault::Op::kMkdir, 2, EACCES, 0);
  std::string dir = path_ + ".d";
  EXPECT_EQ(sys::Mkdir(dir.c_str(), 0700), 0);
  ::rmdir(dir.c_str());
  // Times 0 has no end: calls 2, 3 and 4 all fail, and only the Reset below lets mkdir work again.
  for (int i = 0; i < 3; ++i) {
    errno = 0;
    EXPECT_EQ(sys::Mkdir(dir.c_str(), 0700), -1);
    EXPECT_EQ(errno, EACCES);
  }
  fault::Reset();
  EXPECT_EQ(sys::Mkdir(dir.c_str(), 0700), 0);
  ::rmdir(dir.c_str());
}

TEST_F(FaultTest, ShortTransfers) {
  fault::ShortNth(fault::Op::kWrite, 1, 2);
  EXPECT_EQ(sys::Pwrite(fd_, "abcdef", 6, 0), 2);
  // Resumes at offset 2, as a caller must after a short write; the read of "abcdef" below proves
  // that the parts join up.
  EXPECT_EQ(sys::Pwrite(fd_, "cdef", 4, 2), 4);
  fault::ShortNth(fault::Op::kRead, 1, 0);
  char buf[8];
  // A limit of 0 looks like end of file to the caller, though six bytes are there.
  EXPECT_EQ(sys::Pread(fd_, buf, 6, 0), 0);
  EXPECT_EQ(sys::Pread(fd_, buf, 6, 0), 6);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST_F(FaultTest, OpensAndStreams) {
  fault::FailNth(fault::Op::kOpen, 1, EMFILE);
  EXPECT_EQ(sys::Open(path_.c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, EMFILE);
  // nth counts from arming, so 1 means the next open even though one was already counted.
  fault::FailNth(fault::Op::kOpen, 1, EACCES);
  EXPECT_EQ(sys::Fopen(path_.c_str(), "r"), nullptr);
  EXPECT_EQ(errno, EACCES);
  std::FILE* f = sys::Fopen(path_.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fclose(f), 0);
  struct stat st;
  fault::FailNth(fault::Op::kStat, 1, EIO);
  EXPECT_EQ(sys::Stat(path_.c_str(), &st), -1);
  EXPECT_EQ(sys::Stat(path_.c_str(), &st), 0);
}

TEST_F(FaultTest, LinksAndOwnership) {
  std::string other = path_ + ".link";
  fault::FailNth(fault::Op::kLink, 1, EXDEV);
  EXPECT_EQ(sys::Link(path_.c_str(), other.c_str()), -1);
  EXPECT_EQ(errno, EXDEV);
  EXPECT_EQ(sys::Link(path_.c_str(), other.c_str()), 0);
  ::unlink(other.c_str());
  // Both rules are armed at once, yet each waits for its own operation's counter.
  fault::FailNth(fault::Op::kChmod, 1, EPERM);
  fault::FailNth(fault::Op::kChown, 1, EPERM);
  EXPECT_EQ(sys::Fchmod(fd_, 0640), -1);
  EXPECT_EQ(sys::Fchown(fd_, ::geteuid(), ::getegid()), -1);
  EXPECT_EQ(sys::Fchmod(fd_, 0640), 0);
  // Giving the file the ids the process already has works without special rights.
  EXPECT_EQ(sys::Fchown(fd_, ::geteuid(), ::getegid()), 0);
  struct stat st;
  ASSERT_EQ(::fstat(fd_, &st), 0);
  // The file was created with 0600, so 0640 shows that the second Fchmod was really made.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A cut ends the process at the armed call, before that call is made.
TEST_F(FaultTest, CutEndsTheProcessBeforeTheCall) {
  // The child gets its own copy of the seam but shares the open file, so the parent can inspect
  // what it wrote.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fault::KillNth(fault::Op::kWrite, 2);
    // _exit skips the test framework's cleanup in the child; any normal exit, 0 or 1, fails the
    // WIFSIGNALED check below.
    if (sys::Pwrite(fd_, "a", 1, 0) != 1) ::_exit(1);
    sys::Pwrite(fd_, "b", 1, 1);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  struct stat st;
  ASSERT_EQ(::fstat(fd_, &st), 0);
  EXPECT_EQ(st.st_size, 1) << "the second write was not made";
}

// The record of flushes names each flushed file once it is turned on, a
// failed flush not at all; a reset ends it.
TEST_F(FaultTest, FlushesAreRecordedByPathWhenAsked) {
  // Recording is still off, so this flush must be missing from the list below.
  EXPECT_EQ(sys::Fsync(fd_), 0);
  fault::RecordFlushes();
  EXPECT_EQ(sys::Fsync(fd_), 0);
  fault::FailNth(fault::Op::kSync, 1, EIO);
  EXPECT_EQ(sys::Fsync(fd_), -1);
  ::unlink(path_.c_str());
  EXPECT_EQ(sys::Fsync(fd_), 0);
  // Two entries for four flushes: the first came before recording and the third was made to fail.
  // The last was flushed after the unlink, hence the kernel's suffix.
  EXPECT_EQ(fault::Flushed(), (std::vector<std::string>{path_, path_ + " (deleted)"}));
  fault::Reset();
  EXPECT_EQ(sys::Fsync(fd_), 0);
  EXPECT_TRUE(fault::Flushed().empty());
}

}  // namespace
}  // namespace velor
