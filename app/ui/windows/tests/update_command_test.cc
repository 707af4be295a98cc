/*
 * Checks the arguments built for two programs, the updater and the setup, as exact vectors in
 * which order counts. BuildUpdaterArgs makes the updater's vector and AddNotifySwitch then appends
 * to it; both return 0 on success and 87 on a refused value. The setup has two forms of one
 * request: a vector with the values as they are, and a single line in which quotes are added.
 */
#include "windows/update_command.h"

#include <gtest/gtest.h>

namespace velor::navi {
namespace {

// Each version is split at its dot: "8.24" becomes 8|24. A missing second part becomes 0, so "37"
// gives 37|0, and "XX" gives 0|0. An identifier goes before the first @. Blanks need no quotes, as
// each argument is an element of its own.
TEST(UpdaterArgsTest, VectorForms) {
  struct Case {
    const char* what;
    UpdaterRequest request;
    std::string ver;
  } cases[] = {
      {"plain",
       {"http://h/u/", "", "8.24", "37.2", "/opt/velor/", "/srv/data/"},
       "-ver:@1|0|8|24|/opt/velor/@1|1|37|2|/srv/data/"},
      {"blanks in the folders",
       {"http://h/u/", "", "8.24", "37.2", "/opt/my velor/", "/srv/my data/"},
       "-ver:@1|0|8|24|/opt/my velor/@1|1|37|2|/srv/my data/"},
      {"data version without a dot",
       {"http://h/", "", "8.24", "37", "/p/", "/d/"},
       "-ver:@1|0|8|24|/p/@1|1|37|0|/d/"},
      {"unknown data version",
       {"http://h/", "", "8.24", "XX", "/p/", "/d/"},
       "-ver:@1|0|8|24|/p/@1|1|0|0|/d/"},
      {"an identifier",
       {"http://h/", "ID", "8.24", "1.1", "/p/", "/d/"},
       "-ver:ID@1|0|8|24|/p/@1|1|1|1|/d/"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv;
    ASSERT_EQ(0u, BuildUpdaterArgs("/p/updtmp", c.request, &argv)) << c.what;
    ASSERT_EQ(0u, AddNotifySwitch(4321, "/run/u/navi32/upd7.lck", &argv));
    std::vector<std::string> want = {"/p/updtmp",
                                     "-ui+",
                                     "-url:" + c.request.url,
                                     "-log:-1",
                                     c.ver,
                                     "-deps:{1|0|X{1|1}}",
                                     "-notif:4321|/run/u/navi32/upd7.lck"};
    EXPECT_EQ(want, argv) << c.what;
  }
}

// The -ver argument separates its entries with @ and its fields with |, so a folder such as
// "/d@1|1|9|9|/etc/" would read as a further entry. Backslashes and control characters are refused
// too.
TEST(UpdaterArgsTest, FoldersThatWouldChangeTheEntryAreRefused) {
  struct Case {
    const char* what;
    std::string program_dir, data_path;
  } cases[] = {
      {"@ in the program folder", "/opt/a@b/", "/d/"},
      {"@ in DataPath", "/p/", "/d@1|1|9|9|/etc/"},
      {"backslash", "/p/", "/d\\x/"},
      {"newline", "/p\n/", "/d/"},
      {"tab", "/p/", "/d\t/"},
      {"DEL", "/p/", "/d\x7f/"},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a refusal empties the vector.
    std::vector<std::string> argv = {"left over"};
    UpdaterRequest r{"http://h/", "", "8.24", "1.1", c.program_dir, c.data_path};
    EXPECT_EQ(87u, BuildUpdaterArgs("/p/updtmp", r, &argv)) << c.what;
    EXPECT_TRUE(argv.empty()) << c.what;
  }
  std::vector<std::string> argv;
  // The longest accepted path has 258 characters, slash included. The next one, with 259, is
  // refused and adds nothing, so the vector still holds one element.
  EXPECT_EQ(0u, AddNotifySwitch(1, "/" + std::string(257, 'l'), &argv));
  EXPECT_EQ(87u, AddNotifySwitch(1, "/" + std::string(258, 'l'), &argv));
  EXPECT_EQ(1u, argv.size());
}

// In the line form a folder with a blank is quoted after its switch, as in -path"/srv/my data/",
// while the user switch is quoted as a whole even without a blank. An empty user leaves the switch
// out of both forms.
TEST(SetupArgsTest, VectorAndLineForms) {
  struct Case {
    const char* what;
    SetupRequest request;
    std::vector<std::string> argv;
    std::string line;
  } cases[] = {
      {"plain, no user",
       {"/media/cd/", "SETUP.EXE", "/srv/data/", "/opt/velor/navi32", ""},
       {"/media/cd/SETUP.EXE", "-drive/media/cd/", "-path/srv/data/", "-fromVelor",
        "-exec/opt/velor/navi32"},
       "/media/cd/SETUP.EXE -drive/media/cd/ -path/srv/data/ -fromVelor -exec/opt/velor/navi32"},
      {"blank in the data folder, a user",
       {"/media/cd/", "ESETUP.EXE", "/srv/my data/", "/opt/velor/navi32", "ana"},
       {"/media/cd/ESETUP.EXE", "-drive/media/cd/", "-path/srv/my data/", "-fromVelor",
        "-exec/opt/velor/navi32", "-uana"},
       "/media/cd/ESETUP.EXE -drive/media/cd/ -path\"/srv/my data/\" -fromVelor "
       "-exec/opt/velor/navi32 \"-uana\""},
      {"blank in the program path, a user with a blank",
       {"/mnt/d/", "SETUP16.EXE", "/d/", "/opt/my velor/navi32", "ana m"},
       {"/mnt/d/SETUP16.EXE", "-drive/mnt/d/", "-path/d/", "-fromVelor",
        "-exec/opt/my velor/navi32", "-uana m"},
       "/mnt/d/SETUP16.EXE -drive/mnt/d/ -path/d/ -fromVelor -exec\"/opt/my velor/navi32\" "
       "\"-uana m\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.argv, BuildSetupArgs(c.request)) << c.what;
    EXPECT_EQ(c.line, SetupCommandLine(c.request)) << c.what;
  }
}

}  // namespace
}  // namespace velor::navi
