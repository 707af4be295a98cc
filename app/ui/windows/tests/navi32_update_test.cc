// "-doupd" in the real program: navi32_scripted runs (on its libraries) from a
// program folder of its own with a stub as its updater, on the sample. The stub either asks
// the program to quit (it ends with 0 at once, its session saved) or ends
// with "nothing to update" (the program reopens and runs on until closed).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "navi32/tests/program_folder.h"
#include "windows/tests/updates_fixture.h"

namespace velor::navi {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

TEST(Navi32UpdateTest, DoupdRunsTheUpdaterOnceAtTheEndOfStartUp) {
  struct Case {
    const char* what;
    const char* stub_env;
    bool runtime_folder;  // XDG_RUNTIME_DIR set, as in a desktop session
  } cases[] = {
      {"quit request", "STUB_SEND=quit", false},
      {"nothing to update", "STUB_EXIT=1", false},
      {"quit request in a desktop session", "STUB_SEND=quit", true},
      {"nothing to update in a desktop session", "STUB_EXIT=1", true},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    const std::string d = dir.path();
    navi::test::PlaceProgram(NAVI32_SCRIPTED, d);
    fs::copy_file(UPDATE_STUB, d + "updater");
    // No news at start: the news step would wait for an answer.
    testing::WriteFile(d + "NAVI.INI", "[DBVelor]\nPath=" + std::string(VELOR_TARIFF_DATA) +
                                           "/sample/\nShowNews=0\nForceNews=0\n"
                                           "[Busquedas]\nEntries=1\n0=caballos\n");
    testing::WriteFile(d + "run.script", "wait MainForm\nclose\n");
    // Without a runtime folder the lock file goes into a folder of the
    // program's own under TMPDIR; with one, into its "navi32" folder.
    fs::create_directory(d + "tmp");
    fs::create_directory(d + "run");
    fs::permissions(d + "run", fs::perms::owner_all);
    const std::string runtime =
        c.runtime_folder ? "env XDG_RUNTIME_DIR='" + d + "run' " : "env -u XDG_RUNTIME_DIR ";
    const std::string cmd = "cd '" + d + "' && " + runtime + "TMPDIR='" + d + "tmp' " +
                            "QT_QPA_PLATFORM=offscreen NAVI32_SCRIPT=run.script " +
                            "STUB_RECORD=record STUB_COUNT=count " + c.stub_env +
                            " timeout 60 ./navi32_scripted -doupd > out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(0, WEXITSTATUS(status)) << c.what << "\n" << ReadFile(d + "out.txt");
    EXPECT_EQ("run\n", ReadFile(d + "count")) << c.what;
    // The copy ran, from the program's own folder.
    const std::string record = ReadFile(d + "record");
    EXPECT_EQ(0u, record.find(d + "updtmp\n-ui+\n")) << c.what;
    // The lock file was held in the private folder, and gone once the
    // program had ended, also when it ended on the quit request: the
    // folder made under TMPDIR with it, the shared runtime folder kept.
    const std::string lock_folder = c.runtime_folder ? d + "run/navi32/" : d + "tmp/navi32-";
    EXPECT_NE(std::string::npos, record.find("|" + lock_folder)) << c.what << "\n" << record;
    for (const auto& e : fs::directory_iterator(d + "tmp"))
      if (e.path().filename().string().rfind("navi32-", 0) == 0)
        ADD_FAILURE() << c.what << ": left behind " << e.path();
    if (c.runtime_folder)
      for (const auto& e : fs::directory_iterator(d + "run/navi32"))
        ADD_FAILURE() << c.what << ": left behind " << e.path();
    // Either way the session's settings and the main window's place were
    // written.
    const std::string ini = ReadFile(d + "NAVI.INI");
    EXPECT_NE(std::string::npos, ini.find("Hint=1")) << c.what << "\n" << ini;
    EXPECT_NE(std::string::npos, ini.find("0=caballos")) << c.what << "\n" << ini;
    EXPECT_NE(std::string::npos, ReadFile(d + "navi32_scripted.INI").find("[MAINFORM]"))
        << c.what;
  }
}

}  // namespace
}  // namespace velor::navi
