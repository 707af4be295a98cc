// The web update against the real updater and the loopback update server:
// navi32's argument vector parses, the query names both components with
// their versions, and a run with nothing to install ends in the reopen.
#include <gtest/gtest.h>

#include <algorithm>

#include "server.h"
#include "ui/headless/headless.h"
#include "windows/tests/updates_fixture.h"
#include "windows/web_update.h"

namespace velor::navi {
namespace {

class RecordingHost : public WebUpdateHost {
 public:
  std::vector<std::string> calls;
  bool TransferSession() override { return false; }
  void ReleaseDataWindows() override { calls.push_back("release"); }
  void CloseDatabase() override { calls.push_back("close"); }
  void ReopenDatabase() override { calls.push_back("reopen"); }
  void ShowNewsAfterUpdate() override { calls.push_back("news"); }
  void RebuildCaption() override { calls.push_back("caption"); }
  [[noreturn]] void FailReopen(const std::string&) override { std::abort(); }
  UpdateWaitHooks WaitHooks() override { return {}; }
};

TEST(WebUpdateInteropTest, RealUpdaterQueriesBothComponentsAndNavi32Reopens) {
  // No display: the updater runs silent.
  for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(v);
  ui::headless::Headless ui;
  testing::TempDir dir;
  std::filesystem::copy_file(UPDATER_PROGRAM, dir.path() + "updater");
  std::filesystem::create_directories(dir.path() + "data my/");
  updtest::Server server;
  server.SetHandler([](const updtest::Request&) { return updtest::StatusReply(-201); });
  RecordingHost host;
  StartWebUpdate(host, {dir.path(), server.Url(), dir.path() + "data my/", "37.2"});
  EXPECT_EQ((std::vector<std::string>{"release", "close", "reopen", "caption"}), host.calls);
  EXPECT_TRUE(ui.Dialogs().empty());
  std::vector<std::string> modules;
  for (const updtest::Request& r : server.Requests())
    for (int n = 0; n < r.Count("VELORUPDATERMODULE"); ++n)
      modules.push_back(r.Header("VELORUPDATERMODULE", n));
  EXPECT_NE(modules.end(), std::find(modules.begin(), modules.end(), "1|0|8|24.0|"));
  EXPECT_NE(modules.end(), std::find(modules.begin(), modules.end(), "1|1|37|2.0|"));
}

}  // namespace
}  // namespace velor::navi
