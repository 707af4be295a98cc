// The start-up switches in their fixed order, the start-up state they leave
// and the small helpers, on the headless platform.
#include "windows/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/xinifile.h"
#include "path/path.h"
#include "tariff/database.h"
#include "tariff/options.h"
#include "ui/headless/headless.h"
#include "ui/xwutil.h"

namespace velor::navi {
namespace {

using foundation::TProgramArgs;

// Records the calls the switches make, in order.
class RecordingActions : public StartupActions {
 public:
  void ShowTexts() override { calls.push_back("texts"); }
  void ShowDuties() override { calls.push_back("duties"); }
  void SetCanaryMode(bool on) override { calls.push_back(on ? "canary" : "peninsular"); }
  void RefreshArchivoMenu() override { calls.push_back("archivo"); }
  void SearchFor(const std::string& text) override { calls.push_back("search " + text); }
  // Only notes that the check was asked for. Answering false means no warning was given, and no
  // box opens in the switch tests.
  bool WarnUnsupportedOS() override {
    calls.push_back("os");
    return false;
  }
  void ForceNewsAfterUpdate(foundation::TProgramArgs&) override { calls.push_back("news"); }
  // Does a small part of the real work, because the steps after it depend on the result: it stores
  // the Transfer file name and takes the switch off the command line. In the table, "-doupd" with
  // "/F:out.txt" then ends without an "update" call.
  void SetupTransferMode(TProgramArgs& args) override {
    calls.push_back("transfer");
    std::int32_t i = -1;
    if (const char* f = args.FindOption("/F:", i)) {
      // The name is stored before Delete removes the argument it was found in.
      Startup().TransferFileName = f;
      args.Delete(i);
    }
  }
  void StartWebUpdate() override { calls.push_back("update"); }
  std::vector<std::string> calls;
};

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : "|") + s;
  return out;
}

// The given arguments start at index 1, so index 0 is left out.
std::vector<std::string> Left(const TProgramArgs& args) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i < args.Count(); ++i) out.push_back(args.Get(i).Str());
  return out;
}

class StartupSwitches : public ::testing::Test {
 protected:
  // The start-up state and the options are shared by the whole process, so they are reset both
  // before and after each test. TearDown also takes away any version provider a test has set.
  void SetUp() override {
    ResetStartup();
    tariff::AppVelorOptions().Reset();
  }
  void TearDown() override {
    ResetStartup();
    tariff::AppVelorOptions().Reset();
    SetOsVersionProvider(nullptr);
  }
  ui::headless::Headless ui_;
};

// Runs the whole sequence on each command line and compares the calls made, the arguments left
// over and the state. The order of the calls does not follow the order of the switches: "-sp -t
// -can" gives texts, canary, peninsular.
TEST_F(StartupSwitches, TableOfCommandLines) {
  struct Case {
    const char* shows;
    std::vector<std::string> argv;
    // "-can" and "-sp" call for a change only when their tariff is installed, but they leave the
    // command line either way.
    bool canary, spain;  // tariffs installed
    std::string calls;
    std::string left;
    // Tells that "-doupd" was given, not that an update ran: with a Transfer file it is true
    // although "update" is missing from the calls.
    bool update_requested;
    std::string url;
    bool settled;
  };
  const Case cases[] = {
      {"nothing given", {}, true, true, "archivo|news|transfer|os", "", false, "", true},
      {"-doupd before -d: duties shown and update run",
       {"-d", "-doupd"},
       true,
       true,
       "duties|archivo|news|transfer|os|update",
       "",
       true,
       "",
       true},
      {"-d alone never updates",
       {"-d"},
       true,
       true,
       "duties|archivo|news|transfer|os",
       "",
       false,
       "",
       true},
      {"-doupd with a Transfer file: no update, not settled",
       {"-doupd", "/F:out.txt"},
       true,
       true,
       "archivo|news|transfer|os",
       "",
       true,
       "",
       false},
      {"-hupd: takes the text after it",
       {"-HUPD:http://h/x"},
       true,
       true,
       "archivo|news|transfer|os",
       "",
       false,
       "http://h/x",
       true},
      {"-t then -can and -sp with both tariffs",
       {"-sp", "-t", "-can"},
       true,
       true,
       "texts|canary|peninsular|archivo|news|transfer|os",
       "",
       false,
       "",
       true},
      {"-can and -sp removed with the tariffs missing",
       {"-can", "-sp"},
       false,
       false,
       "archivo|news|transfer|os",
       "",
       false,
       "",
       true},
      {"only the first free argument is searched",
       {"8471", "0101"},
       true,
       true,
       "archivo|news|search 8471|transfer|os",
       "0101",
       false,
       "",
       true},
      {"a hyphen or slash anywhere is never search text",
       {"84-71", "a/b", "-x", "caballos"},
       true,
       true,
       "archivo|news|search caballos|transfer|os",
       "84-71|a/b|-x",
       false,
       "",
       true},
      {"unknown switches stay",
       {"-zz"},
       true,
       true,
       "archivo|news|transfer|os",
       "-zz",
       false,
       "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // SetUp runs once for the whole table, so without this the URL or the update request of one
    // case would carry over into the next.
    ResetStartup();
    tariff::AppVelorOptions().CanaryModule = c.canary;
    tariff::AppVelorOptions().SpainModule = c.spain;
    TProgramArgs args(nullptr, c.argv);
    RecordingActions actions;
    RunStartupSwitches(args, actions);
    EXPECT_EQ(Join(actions.calls), c.calls);
    EXPECT_EQ(Join(Left(args)), c.left);
    EXPECT_EQ(Startup().UpdateRequested, c.update_requested);
    EXPECT_EQ(Startup().UpdateUrl, c.url);
    EXPECT_EQ(Startup().TransferSettled, c.settled);
  }
}

// Each routine of the sequence by itself: what it takes off the command
// line, what it calls and what it answers.
TEST_F(StartupSwitches, TheSwitchRoutinesOneByOne) {
  struct Case {
    const char* shows;
    const char* routine;  // "texts" ShowFormOnSwitch("-t"), "tariff", "search"
    std::vector<std::string> argv;
    bool canary, spain;  // tariffs installed
    std::string calls;
    std::string left;
    // SwitchTariffOnArgument is called for its effects only, so in the "tariff" rows this is just
    // the starting value of the variable and tests nothing.
    bool answer;  // what a routine that answers returns
  };
  const Case cases[] = {
      {"-t in any case shows the form and goes", "texts", {"8471", "-T"}, true, true, "texts",
       "8471", true},
      {"a longer switch beginning with -t counts", "texts", {"-tx"}, true, true, "texts", "",
       true},
      {"no -t: nothing shown, nothing taken", "texts", {"-d", "8471"}, true, true, "", "-d|8471",
       false},
      {"-can with the Canary tariff", "tariff", {"-can"}, true, false, "canary", "", false},
      {"-can without it: taken, no change", "tariff", {"-can", "-x"}, false, true, "", "-x",
       false},
      {"-sp with the peninsular tariff", "tariff", {"-SP"}, false, true, "peninsular", "", false},
      {"-sp without it: taken, no change", "tariff", {"-sp"}, true, false, "", "", false},
      {"both: Canary first, then peninsular", "tariff", {"-sp", "-can"}, true, true,
       "canary|peninsular", "", false},
      {"no arguments: nothing searched", "search", {}, true, true, "", "", false},
      {"the first free argument only", "search", {"-d", "caballos", "asnos"}, true, true,
       "search caballos", "-d|asnos", true},
      {"hyphens and slashes anywhere are never search text", "search",
       {"0101-21", "a/b", "/F:x"}, true, true, "", "0101-21|a/b|/F:x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    tariff::AppVelorOptions().CanaryModule = c.canary;
    tariff::AppVelorOptions().SpainModule = c.spain;
    TProgramArgs args(nullptr, c.argv);
    RecordingActions actions;
    // Held as a string so that the comparisons below look at the text and not at pointers.
    const std::string routine = c.routine;
    bool answer = false;
    if (routine == "texts") {
      answer = ShowFormOnSwitch(args, "-t", [&] { actions.ShowTexts(); });
    } else if (routine == "tariff") {
      SwitchTariffOnArgument(args, actions);
    } else {
      // Takes every routine name other than "texts" and "tariff", so a misspelt name in a new case
      // would run the search.
      answer = SearchFirstArgument(args, actions);
    }
    EXPECT_EQ(Join(actions.calls), c.calls);
    EXPECT_EQ(Join(Left(args)), c.left);
    EXPECT_EQ(answer, c.answer);
  }
}

// "-u ana" names no user (the switch is "-u" alone) and leaves "ana" as the
// first free argument, which is searched.
TEST_F(StartupSwitches, UserSwitchWithASpaceLeavesTheNameToSearch) {
  const std::string ini = ::testing::TempDir() + "startup_user.ini";
  // The temporary stream closes at the end of this statement, so the contents are on disk before
  // the ini file is put to use.
  std::ofstream(ini, std::ios::trunc) << "[DBVelor]\n";
  foundation::SetIniFileName(ini);
  TProgramArgs args(nullptr, std::vector<std::string>{"-u", "ana"});
  // The user is selected before the other switches run, and finding none here must not stop the
  // search that follows.
  SelectUserFromCommandLine(args);
  EXPECT_EQ(foundation::GetCurrentUser(), "");
  RecordingActions actions;
  RunStartupSwitches(args, actions);
  EXPECT_EQ(Join(actions.calls), "archivo|news|search ana|transfer|os");
  std::remove(ini.c_str());
}

TEST_F(StartupSwitches, CheckIsTakenByTheMainWindowAndRemoved) {
  // Written in capitals to show that the switch is matched in any case.
  TProgramArgs args(nullptr, std::vector<std::string>{"-CHECK", "8471"});
  TakeCheckSwitch(args);
  EXPECT_TRUE(Startup().CheckMode);
  EXPECT_EQ(Join(Left(args)), "8471");
  TProgramArgs none(nullptr, std::vector<std::string>{"8471"});
  // Clears the check mode set by the first half; otherwise the second command line would seem to
  // have turned it on.
  ResetStartup();
  TakeCheckSwitch(none);
  EXPECT_FALSE(Startup().CheckMode);
}

// The text splits at the first dot only, so "1.2.3" gives "1" and "2.3". Without a dot the minor
// part becomes "0", while a dot with nothing after it leaves the minor part empty.
TEST(SplitVersion, Cases) {
  struct Case {
    const char* text;
    const char* major;
    const char* minor;
  } cases[] = {{"8.24", "8", "24"},
               {"245", "245", "0"},
               {"1.2.3", "1", "2.3"},
               {"", "", "0"},
               {".", "", ""}};
  for (const Case& c : cases) {
    // Both start with a value no case expects, so an output that was never written shows up.
    std::string major = "x", minor = "x";
    SplitVersion(c.text, major, minor);
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

TEST_F(StartupSwitches, MainCaptionWithAndWithoutTitle) {
  tariff::AppVelorOptions().InstalledUpdate = "0042";
  tariff::AppVelorOptions().InstalledDate = "01/02/2026";
  SetApplicationTitle("dbVelor");
  EXPECT_EQ(BuildMainCaption(), "dbVelor - v. 8.24 [ 0042 - 01/02/2026 ]");
  SetApplicationTitle("---A:");
  EXPECT_EQ(BuildMainCaption(), "---A: - v. 8.24 [ 0042 - 01/02/2026 ]");
  // TearDown does not touch the application title, so the test puts the usual one back itself.
  SetApplicationTitle("dbVelor");
}

// The third field of the version moves the limit: with true, 6.2 warns and 6.3 does not; with
// false, 6.1 warns and 6.2 does not. The major number decides first, so 5.9 warns in spite of its
// high minor number and 10.0 passes in spite of its low one. An unknown version never warns.
TEST_F(StartupSwitches, UnsupportedSystemWarning) {
  struct Case {
    std::optional<OsVersion> version;
    bool warns;
  } cases[] = {
      {std::nullopt, false},           {OsVersion{6, 2, true}, true},
      {OsVersion{6, 3, true}, false},  {OsVersion{6, 2, false}, false},
      {OsVersion{6, 1, false}, true},  {OsVersion{5, 9, true}, true},
      {OsVersion{10, 0, true}, false},
  };
  for (const Case& c : cases) {
    // The version is copied into the provider, so it does not depend on the loop variable.
    SetOsVersionProvider([v = c.version] { return v; });
    const std::size_t before = ui_.Dialogs().size();
    // An answer is queued only where a box is expected, so that none is left over for a later
    // case.
    if (c.warns) ui_.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));
    EXPECT_EQ(WarnUnsupportedOS(), c.warns);
    EXPECT_EQ(ui_.Dialogs().size(), before + (c.warns ? 1 : 0));
  }
  // Without a provider the check falls back on what the platform itself reports.
  SetOsVersionProvider(nullptr);
  EXPECT_FALSE(WarnUnsupportedOS());  // Linux reports no version
}

// The path comes back with forward slashes and one at the end, so "C:\tariff" becomes
// "C:/tariff/". A section without a Path entry gives the program's folder.
TEST_F(StartupSwitches, DataFolderFromTheUserThePlainSectionOrTheProgram) {
  const std::string ini = ::testing::TempDir() + "startup_data_folder.ini";
  struct Case {
    const char* shows;
    const char* contents;
    std::string user;
    std::string folder;
  } cases[] = {
      {"user section first", "[USERS]\nana=1\n[ANA\\DBVELOR]\nPath=/u/data\n[DBVelor]\nPath=/p/\n",
       "ana", "/u/data/"},
      {"plain section", "[DBVelor]\nPath=C:\\tariff\n", "", "C:/tariff/"},
      {"program folder", "[DBVelor]\nHint=1\n", "", path::ProgramDir()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    std::ofstream(ini, std::ios::trunc) << c.contents;
    foundation::SetIniFileName(ini);
    if (!c.user.empty()) {
      // Must succeed for the first case to mean anything: that file also has a plain section with
      // "/p/", which is not the folder expected for the user.
      ASSERT_TRUE(foundation::SetCurrentUser(c.user));
    }
    EXPECT_EQ(DataFolder(), c.folder);
    // The current user outlives the case, and the next ones expect none.
    foundation::SetCurrentUser("");
  }
  std::remove(ini.c_str());
}

}  // namespace
}  // namespace velor::navi
