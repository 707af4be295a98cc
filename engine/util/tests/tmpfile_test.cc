/*
 * Checks temporary file creation, path normalisation and program launching against the real file
 * system and real processes. The TmpCreat tests work in a directory of their own and compare
 * either the file name or the recorded error code. Failures that are hard to provoke on disk are
 * armed through the fault calls just before the creation that should meet them. Within one test
 * the files stay in place, so later expected numbers depend on earlier creations.
 */
#include "util/tmpfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fault/fault.h"
#include "util/fullpath.h"
#include "util/libmsg.h"
#include "util/run.h"

namespace velor::util {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory named after the process id and the test, so runs in parallel
// do not meet each other's files. Whatever an earlier run left under that name is removed first.
class TmpCreatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("tmpcreat_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ClearLibError();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Touch(const std::string& name) {
    int fd = ::open((dir_ / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  // TmpCreat's result, closing the descriptor: the file name or "<code>".
  std::string Create(const std::string& dir, const char* prefix, const char* ext) {
    // A failure comes back as the code in angle brackets, so one string comparison covers both
    // outcomes. On success only the last path component is returned, because the directory differs
    // from run to run.
    std::string path;
    int fd = TmpCreat(&path, dir.c_str(), prefix, ext);
    if (fd < 0) return "<" + std::to_string(GetLibError()) + ">";
    struct stat st;
    EXPECT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ::close(fd);
    EXPECT_EQ(path[0], '/');
    return fs::path(path).filename().string();
  }
  fault::Scope scope_;
  fs::path dir_;
};

TEST_F(TmpCreatTest, NamesFromPrefixAndExtension) {
  EXPECT_EQ(Create(dir_.string(), nullptr, nullptr), "tmp1.tmp");
  // The prefix is cut to "navi" and the extension to "htm". Numbering starts at 1 again because
  // the earlier tmp1.tmp has another prefix and extension.
  EXPECT_EQ(Create(dir_.string(), "navi_long", "html"), "navi1.htm");
  // Empty strings take the same defaults as null, and tmp1.tmp exists by now, so the number is 2.
  EXPECT_EQ(Create(dir_.string(), "", ""), "tmp2.tmp");
  Touch("upd1.zip");
  Touch("upd2.zip");
  Touch("upd3.zip");
  EXPECT_EQ(Create(dir_.string() + "/", "upd", "zip"), "upd4.zip");
  // '\' works as the separator.
  std::string dos = dir_.string() + "\\";
  EXPECT_EQ(Create(dos, "upd", "zip"), "upd5.zip");
}

TEST_F(TmpCreatTest, OutPathIsTheFullPath) {
  std::string path;
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  int fd = TmpCreat(&path, "sub", "t", "x");
  ASSERT_GE(fd, 0);
  ::close(fd);
  // canonical() resolves symbolic links in the test directory, as the system does when it reports
  // the working directory.
  EXPECT_EQ(path, fs::canonical(dir_).string() + "/sub/t1.x");
  // Without a directory: the current one.
  fd = TmpCreat(&path, nullptr, "t", "x");
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(path, fs::canonical(dir_).string() + "/t1.x");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(::chdir(cwd), 0);
  std::free(cwd);
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the missing folder was made private
}

TEST_F(TmpCreatTest, FailuresRecordTheirCodes) {
  Touch("plain");
  // Three distinct paths: a plain file passes both status calls but is no directory; below a plain
  // file the status fails with ENOTDIR, which does not lead to mkdir; with the parent missing,
  // mkdir fails because it makes one level only.
  EXPECT_EQ(Create((dir_ / "plain").string(), "t", "x"), "<15024>");
  EXPECT_EQ(Create((dir_ / "plain" / "sub").string(), "t", "x"), "<15023>");
  EXPECT_EQ(Create((dir_ / "no" / "sub").string(), "t", "x"), "<15022>");
  // Failures root cannot get from the file system come through the seam.
  fault::FailNth(fault::Op::kMkdir, 1, EACCES);
  EXPECT_EQ(Create((dir_ / "new").string(), "t", "x"), "<15022>");
  fault::FailNth(fault::Op::kStat, 1, EIO, 0);
  // This code needs both status calls to fail. The first, with EIO, counts the directory as
  // existing, and only the second reports the failure.
  EXPECT_EQ(Create(dir_.string(), "t", "x"), "<15023>");
  fault::Reset();
  for (int e : {EACCES, EPERM, EROFS}) {
    fault::FailNth(fault::Op::kOpen, 1, e);
    EXPECT_EQ(Create(dir_.string(), "t", "x"), "<15003>") << e;
  }
  fault::FailNth(fault::Op::kOpen, 1, ENOSPC);
  EXPECT_EQ(Create(dir_.string(), "t", "x"), "<15011>");
  // A name that appears after the existence test moves on.
  fault::FailNth(fault::Op::kOpen, 1, EEXIST);
  // t1.x is not on disk; the injected EEXIST alone makes the loop pass over it.
  EXPECT_EQ(Create(dir_.string(), "t", "x"), "t2.x");
  EXPECT_STREQ(LibErrMsg(0), "Error creando archivo") << "the last failure stays recorded";
}

TEST_F(TmpCreatTest, AllNamesTaken) {
  for (int i = 1; i <= 1024; ++i) Touch("t" + std::to_string(i) + ".x");
  EXPECT_EQ(Create(dir_.string(), "t", "x"), "<15025>");
  std::string path;
  EXPECT_EQ(TmpCreatClose(&path, dir_.c_str(), "t", "x"), 15025);
  // Another prefix has its own 1024 numbers, so the full "t" series does not block it.
  EXPECT_EQ(TmpCreatClose(&path, dir_.c_str(), "u", "x"), 0);
  EXPECT_TRUE(fs::exists(path));
}

TEST(FullPathTest, Normalises) {
  char* cwd_c = ::getcwd(nullptr, 0);
  std::string cwd = cwd_c;
  std::free(cwd_c);
  // Both "/tmp" rows expect a slash at the end, while "\\a\\b\\" loses its own. The relative row
  // starts from the working directory, with "/" replaced by nothing so that the slash is not
  // doubled.
  struct {
    const char* path;
    std::string want;
  } rows[] = {
      {"/a/./b/../c", "/a/c"},
      {"\\a\\b\\", "/a/b"},
      {"/A/Mixed/Case", "/A/Mixed/Case"},
      {"//a//b", "/a/b"},
      {"/", "/"},
      {"/tmp", "/tmp/"},
      {"/tmp/../tmp/.", "/tmp/"},
      {"rel/file", (cwd == "/" ? "" : cwd) + "/rel/file"},
  };
  for (const auto& r : rows) {
    std::string out;
    ASSERT_TRUE(FullPath(r.path, &out)) << r.path;
    EXPECT_EQ(out, r.want) << r.path;
  }
  std::string out;
  // Going above the root is a failure; it does not stop at "/".
  EXPECT_FALSE(FullPath("/..", &out));
  EXPECT_FALSE(FullPath("/a/../..", &out));
  EXPECT_FALSE(FullPath("", &out));
  char buf[8];
  EXPECT_STREQ(FullPath(buf, sizeof buf, "/a/b"), "/a/b");
  // "/a/b" takes 5 bytes with its NUL, one more than the capacity given.
  EXPECT_EQ(FullPath(buf, 4, "/a/b"), nullptr);
  // With a null buffer the result is allocated, and the caller releases it with free().
  char* made = FullPath(nullptr, 0, "/x/y/..");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made, "/x");
  std::free(made);
}

TEST(RunProgramTest, WaitsAndGivesTheExitCode) {
  const char* ok[] = {"sh", "-c", "exit 3", nullptr};
  int code = -1;
  // The return value tells whether the launch worked; the program's own exit code arrives through
  // the pointer.
  EXPECT_EQ(RunProgram(ok, 1, &code), 0);
  EXPECT_EQ(code, 3);
  // Arguments pass as they are: no shell reads them.
  const char* literal[] = {"test", "a;b", "=", "a;b", nullptr};
  // A shell would split the command at ';'. Passed unchanged, the two operands are equal and
  // `test` exits with 0.
  EXPECT_EQ(RunProgram(literal, 0, &code), 0);
  EXPECT_EQ(code, 0);
  const char* missing[] = {"/nonexistent/program", nullptr};
  EXPECT_EQ(RunProgram(missing, 0, &code), 2);
  const char* empty[] = {nullptr};
  EXPECT_EQ(RunProgram(empty, 0, &code), 87);
}

}  // namespace
}  // namespace velor::util
