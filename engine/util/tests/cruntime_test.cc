/*
 * Checks the C runtime forwards and the retrying opens, on real files in a temporary folder and
 * with open failures injected through the fault seam. The fixture writes one small file that its
 * tests reach under another spelling or through forced errors. The last test needs no fixture and
 * covers drives, number parsing, sorting, searching and the working directory.
 */
#include "util/cruntime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fault/fault.h"
#include "util/open_retry.h"

namespace velor::util {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = ::testing::TempDir() + "cruntime_" + std::to_string(::getpid()) + "/";
    ::mkdir(dir_.c_str(), 0700);
    std::FILE* f = std::fopen((dir_ + "Tarifa.DTF").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
  }
  void TearDown() override {
    ::unlink((dir_ + "Tarifa.DTF").c_str());
    ::unlink((dir_ + "new.txt").c_str());
    ::rmdir(dir_.c_str());
    // The hook outlives the test object, so one left installed would also run in later tests.
    SetTooManyFilesHook(nullptr);
  }
  fault::Scope scope_;
  std::string dir_;
};

TEST_F(FilesTest, AccessAndFopenFindTheNameIgnoringCase) {
  // Only the file name changes its case; the folder part keeps its exact letters and merely gets
  // '\' for '/'.
  std::string dos = dir_ + "TARIFA.dtf";
  for (char& c : dos)
    if (c == '/') c = '\\';
  EXPECT_EQ(c_access(dos.c_str(), F_OK), 0);
  EXPECT_EQ(c_access((dir_ + "tarifa.idf").c_str(), F_OK), -1);
  std::FILE* f = c_fopen(dos.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);
  EXPECT_STREQ(buf, "data");
  EXPECT_EQ(c_fclose(f), 0);
  // Created files keep the exact name.
  f = c_fopen((dir_ + "new.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(c_fwrite("xy", 1, 2, f), 2u);
  c_fclose(f);
  EXPECT_EQ(::access((dir_ + "new.txt").c_str(), F_OK), 0);
}

int g_hook_calls = 0;
void CountingHook() {
  ++g_hook_calls;
}

TEST_F(FilesTest, TooManyFilesCallsTheHookOnceAndRetries) {
  std::string path = dir_ + "Tarifa.DTF";
  // No hook: the failure stands.
  fault::FailNth(fault::Op::kOpen, 1, EMFILE);
  EXPECT_EQ(OpenFile(path.c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, EMFILE);
  g_hook_calls = 0;
  SetTooManyFilesHook(CountingHook);
  fault::FailNth(fault::Op::kOpen, 1, ENFILE);
  int fd = OpenFile(path.c_str(), O_RDONLY);
  // The injected error hits the first open alone, so the retry reaches the real file.
  EXPECT_GE(fd, 0);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  ::close(fd);
  // Twice too many: one retry only.
  fault::FailNth(fault::Op::kOpen, 1, EMFILE, 2);
  EXPECT_EQ(OpenStreamShared(path.c_str(), "rb"), nullptr);
  EXPECT_EQ(g_hook_calls, 2);
  // Other errors do not call the hook.
  fault::FailNth(fault::Op::kOpen, 1, EACCES);
  EXPECT_EQ(OpenFileShared(path.c_str(), O_RDONLY), -1);
  EXPECT_EQ(g_hook_calls, 2);
}

int CompareInts(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // Gives 1, 0 or -1 without computing x - y, which could overflow for values far apart.
  return (x > y) - (x < y);
}

// Sorts nested inside a compare routine work: no shared compare pointer.
int CompareRowsSortingInside(const void* a, const void* b) {
  int inner[3] = {3, 1, 2};
  c_qsort(inner, 3, sizeof(int), CompareInts);
  EXPECT_EQ(inner[0], 1);
  return CompareInts(a, b);
}

TEST(CRuntimeTest, ForwardsAndDrives) {
  EXPECT_EQ(c_getdisk(), 2);
  EXPECT_EQ(c_setdisk(0), 5);
  EXPECT_EQ(c_setdisk(25), 5);
  EXPECT_EQ(c_atoi("  -42x"), -42);
  EXPECT_EQ(c_atoi("+7"), 7);
  EXPECT_EQ(c_atoi("abc"), 0);
  EXPECT_EQ(c_atoi("99999999999"), INT_MAX);
  EXPECT_EQ(c_atoi("-99999999999"), INT_MIN);
  char* end = nullptr;
  // Base 16 accepts the "0x" prefix: 1f is 16 + 15 = 31, and reading stops at the blank.
  EXPECT_EQ(c_strtol("0x1f rest", &end, 16), 31);
  EXPECT_STREQ(end, " rest");
  EXPECT_LT(c_memcmp("abc", "abd", 3), 0);
  EXPECT_EQ(c_memcmp("abc", "abd", 2), 0);
  int v[] = {5, 3, 9, 1};
  c_qsort(v, 4, sizeof(int), CompareRowsSortingInside);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 9);
  int key = 5;
  // The search relies on the sort above: v is now 1, 3, 5, 9, so 5 is at index 2 and 4 has no
  // place.
  EXPECT_EQ(BinarySearch(&key, v, 4, sizeof(int), CompareInts), &v[2]);
  key = 4;
  EXPECT_EQ(BinarySearch(&key, v, 4, sizeof(int), CompareInts), nullptr);
  char cwd[4096];
  ASSERT_NE(c_getcwd(cwd, sizeof cwd), nullptr);
  // Even "/" takes two bytes with its NUL, so one byte cannot hold a path.
  char tiny[1];
  EXPECT_EQ(c_getcwd(tiny, 1), nullptr);
}

}  // namespace
}  // namespace velor::util
