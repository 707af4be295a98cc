// navi32_scripted run as a child process on the sample data, each run in a
// program folder of its own (the program hard-linked, else copied, with its
// NAVI.INI beside it): what a user sees at start-up, and the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int code = -1;
  std::string out;
};

class Navi32Run : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own per run, so that runs of one test never share it.
    std::string tmpl = (fs::path(::testing::TempDir()) /
                        ("navi32_" +
                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "_XXXXXX"))
                           .string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::error_code ec;
    fs::create_hard_link(NAVI32_SCRIPTED, dir_ / "navi32_scripted", ec);
    if (ec) fs::copy_file(NAVI32_SCRIPTED, dir_ / "navi32_scripted");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteIni(const std::string& path) {
    std::ofstream(dir_ / "NAVI.INI") << "[DBVelor]\nPath=" << path << "\n";
  }
  // Runs the program with `script` and `args`; a minute at most.
  ChildRun Start(const std::string& script, const std::string& args = "",
                 const std::string& env = "") {
    std::ofstream(dir_ / "run.script") << script;
    std::string cmd = "cd '" + dir_.string() +
                      "' && QT_QPA_PLATFORM=offscreen NAVI32_SCRIPT=run.script " +
                      "NAVI32_SCREENS=screens " + env + " timeout 60 ./navi32_scripted " + args +
                      " > out.txt 2> err.txt";
    int status = std::system(cmd.c_str());
    ChildRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir_ / "out.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.out = ss.str();
    return r;
  }
  std::string Ini() {
    std::ifstream in(dir_ / "NAVI.INI");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  const std::string sample_ = std::string(VELOR_TARIFF_DATA) + "/sample/";
  fs::path dir_;
};

TEST_F(Navi32Run, ACodeArgumentAsksTheDutiesViewToShowIt) {
  WriteIni(sample_);
  // A first start shows the news before the main window.
  ChildRun r = Start(
      "wait fnoticias\nanswer Cerrar\nwait MainForm\nmark\nwait FDerechos\n"
      "expect Code text 0101.21.00.00\n"
      "grab MainForm main.png\nclose\n",
      "0101210000");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("first-show "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "screens" / "main.png"));
  // Closing wrote the settings.
  std::string ini = Ini();
  EXPECT_NE(ini.find("ForceNews=0"), std::string::npos) << ini;
}

TEST_F(Navi32Run, AFolderWithoutTablesShowsTheErrorAndExits2) {
  fs::create_directories(dir_ / "empty");
  WriteIni((dir_ / "empty").string() + "/");
  ChildRun r = Start("answer Aceptar\nanswer Aceptar\nanswer Aceptar\nwait MainForm\n");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(r.out.find("first-show"), std::string::npos);
}

TEST_F(Navi32Run, ANewerDataVersionWarnsAndRuns) {
  WriteIni(std::string(VELOR_TARIFF_DATA) + "/version-9.0/");
  ChildRun r = Start("answer Aceptar\nanswer Cerrar\nwait MainForm\nclose\n");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(Navi32Run, AFailedMainWindowExits1) {
  WriteIni(sample_);
  ChildRun r = Start("answer Aceptar\n", "", "NAVI32_FAIL_WINDOW=MainForm");
  EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(Navi32Run, AnUnansweredBoxEndsTheRunWith3) {
  fs::create_directories(dir_ / "empty");
  WriteIni((dir_ / "empty").string() + "/");
  // The wait must outlast the start-up up to the box on a loaded machine.
  ChildRun r = Start("wait MainForm\n", "", "NAVI32_STEP_TIMEOUT_MS=5000");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.out.find("unanswered box"), std::string::npos) << r.out;
}

}  // namespace
