#include "windows/update_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

TEST(UpdaterCopyTest, ReplacesAnOldCopyWithAnExecutableOne) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() + "updater", "new program");
  testing::WriteFile(dir.path() + "updtmp", "stale copy");
  std::string copy;
  ASSERT_EQ(0u, CopyUpdater(dir.path(), &copy));
  EXPECT_EQ(dir.path() + "updtmp", copy);
  EXPECT_EQ("new program", testing::ReadFile(copy));
  struct stat st {};
  ASSERT_EQ(0, stat(copy.c_str(), &st));
  EXPECT_EQ(0755u, st.st_mode & 07777);
  // Nothing but the two programs is left in the folder.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(2, entries);
}

TEST(UpdaterCopyTest, MissingUpdaterFailsAndLeavesNoCopy) {
  testing::TempDir dir;
  std::string copy = "untouched";
  EXPECT_EQ(2u, CopyUpdater(dir.path(), &copy));
  EXPECT_EQ("untouched", copy);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PrivateFolderTest, OwnFolderOnly) {
  testing::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  std::string folder;
  ASSERT_EQ(0u, PrivateFolder(&folder));
  EXPECT_EQ(runtime.path() + "navi32/", folder);
  struct stat st {};
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);

  // A folder others can reach is not taken: a private one stands in.
  testing::TempDir shared;
  std::filesystem::create_directory(shared.path() + "navi32");
  chmod((shared.path() + "navi32").c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", shared.path().c_str(), 1);
  ASSERT_EQ(0u, PrivateFolder(&folder));
  EXPECT_NE(shared.path() + "navi32/", folder);
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);
  unsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder the private folder is made under TMPDIR; removing
// it takes what navi32 put there and keeps a folder that holds anything else.
TEST(PrivateFolderTest, MadeFolderIsRemovedWithWhatNavi32PutThere) {
  const struct {
    const char* what;
    std::vector<std::string> files;  // besides the folder itself
    bool kept;
  } cases[] = {
      {"empty", {}, false},
      {"lock file", {LockFileName()}, false},
      {"lock file and updater copy", {LockFileName(), "updtmp"}, false},
      {"a log of the copy's", {"updtmp", "updater.log"}, true},
  };
  testing::NoRuntimeFolder tmp;
  for (const auto& c : cases) {
    std::string folder;
    ASSERT_EQ(0u, PrivateFolder(&folder)) << c.what;
    EXPECT_EQ(0u, folder.find(tmp.path() + "navi32-")) << c.what << ": " << folder;
    std::string again;
    ASSERT_EQ(0u, PrivateFolder(&again)) << c.what;
    EXPECT_EQ(folder, again) << c.what << ": one folder until it is removed";
    for (const std::string& f : c.files) testing::WriteFile(folder + f);
    RemovePrivateFolder();
    EXPECT_EQ(c.kept, std::filesystem::exists(folder)) << c.what;
    if (c.kept) {
      EXPECT_FALSE(std::filesystem::exists(folder + "updtmp")) << c.what;
      EXPECT_TRUE(std::filesystem::exists(folder + "updater.log")) << c.what;
      std::filesystem::remove_all(folder);
    }
  }
  // After a removal the next call makes a new folder.
  std::string folder;
  ASSERT_EQ(0u, PrivateFolder(&folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  RemovePrivateFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace velor::navi
