// The configuration dialog's targets in the program: a duties window with
// tabs reached through its options view, the stored "ORIGENES" standing in
// for a window without tabs, on a real NAVI.INI in a temporary folder.
#include "windows/config_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xinifile.h"
#include "ui/headless/headless.h"
#include "windows/tests/temp_settings.h"

namespace velor::navi {
namespace {

// A duties window with origin tabs: only what the dialog reaches counts.
struct TabbedDuties : DutiesView, DutiesOptionsView {
  OriginTabs tabs;
  bool cee = true, transfer = false;
  std::vector<std::string> calls;
  bool canary = false;

  bool Visible() const override { return true; }
  bool Active() const override { return false; }
  void Show() override {}
  void ShowCode(const char*) override {}
  void Close() override {}
  void PostClose() override {}
  void SetCanaryMode(bool on) override { canary = on; }
  bool CanaryMode() const override { return canary; }
  bool TariffButtonEnabled() const override { return false; }
  void ClickTariffButton() override {}
  void Previous() override {}
  void Next() override {}
  void ShowNoteDocument(const std::string&, const std::string&) override {}
  void ClickReport() override {}

  bool TransferMode() const override { return transfer; }
  OriginTabs& Origins() override { return tabs; }
  void OriginsChanged() override { calls.push_back("tabs"); }
  bool CeeVisible() const override { return cee; }
  void SetCeeVisible(bool on) override { cee = on; }
  void RefreshOriginTab() override { calls.push_back("refresh"); }
  void SaveActiveControl() override { calls.push_back("save active"); }
  void RestoreActiveControl() override { calls.push_back("restore active"); }
  void ApplyHintMode(bool floating) override { calls.push_back(floating ? "floating" : "panel"); }
};

class ConfigTargetsTest : public ::testing::Test {
 protected:
  int Stored(const char* key) {
    foundation::TXIniFile ini(foundation::GetIniFileName());
    return ini.ReadInteger(foundation::UserSectionName("ORIGENES"), key, -1);
  }
  testing::TempSettings settings_;
  ui::headless::Headless ui_;
  ConfigOptions options_;
};

TEST_F(ConfigTargetsTest, WithoutTabsTheStoredSwitchesStandForThem) {
  {
    foundation::TXIniFile ini(foundation::GetIniFileName());
    ini.WriteInteger(foundation::UserSectionName("ORIGENES"), "CEE", 0);
    ini.WriteInteger(foundation::UserSectionName("ORIGENES"), "MEDIT", 0);
  }
  AppWindows none;
  MainConfigTargets targets(none);
  EXPECT_FALSE(targets.TransferMode());
  EXPECT_FALSE(targets.CeeVisible());
  EXPECT_FALSE(targets.OriginTabVisible(2));
  EXPECT_TRUE(targets.OriginTabVisible(4));

  // The dialog's apply writes what the duties window reads when it is made.
  TConfigLogic logic(targets, options_);
  ConfigValues v = logic.Show({"2", "2", "2", "2"});
  EXPECT_FALSE(v.origins.checked[0]);
  EXPECT_FALSE(v.origins.checked[2]);
  v.origins.checked = {true, true, true, false, true, true, true};
  ASSERT_TRUE(logic.ApplySettings(v));
  EXPECT_EQ(Stored("CEE"), 1);
  EXPECT_EQ(Stored("MEDIT"), 1);
  EXPECT_EQ(Stored("LOME"), 0);
  EXPECT_TRUE(targets.CeeVisible());
  foundation::TXIniFile ini(foundation::GetIniFileName());
  EXPECT_EQ(ini.ReadString(foundation::UserSectionName("DBVelor"), "HTMLLEFT", ""), "2.00");

  // With every switch off the tabs all show, as in the duties window.
  for (const char* key : OriginTabs::kSettingKeys) ini.WriteInteger(foundation::UserSectionName("ORIGENES"), key, 0);
  ini.Save();
  MainConfigTargets all_off(none);
  for (int i = 1; i < OriginTabs::kCount; ++i) EXPECT_TRUE(all_off.OriginTabVisible(i)) << i;
}

TEST_F(ConfigTargetsTest, ATabbedDutiesWindowTakesTheApply) {
  TabbedDuties duties;
  duties.tabs.Select(1);
  AppWindows windows;
  windows.duties = &duties;
  MainConfigTargets targets(windows);
  std::vector<bool> hint_modes;
  targets.OnHintMode = [&](bool floating) { hint_modes.push_back(floating); };
  bool texts_rerun = false;
  targets.OnRerunTextsChange = [&] { texts_rerun = true; };

  TConfigLogic logic(targets, options_);
  ConfigValues v = logic.Show({"2", "2", "2", "2"});
  v.origins.checked[0] = false;
  v.origins.checked[1] = false;  // the tab shown
  logic.SetHintFloating(false);
  ASSERT_TRUE(logic.ApplySettings(v));
  EXPECT_EQ(duties.tabs.Current(), 2);
  EXPECT_FALSE(duties.tabs.Visible(1));
  EXPECT_FALSE(duties.cee);
  EXPECT_EQ(duties.calls.front(), "refresh");
  EXPECT_EQ(duties.calls.back(), "restore active");
  EXPECT_NE(std::find(duties.calls.begin(), duties.calls.end(), "panel"), duties.calls.end());
  EXPECT_EQ(hint_modes, std::vector<bool>{false});
  EXPECT_FALSE(texts_rerun);  // no texts window
  EXPECT_EQ(Stored("EFTA"), 0);

  // In Transfer mode the tabs and their switches stay as they are.
  duties.transfer = true;
  v.origins.checked.fill(true);
  ASSERT_TRUE(logic.ApplySettings(v));
  EXPECT_FALSE(duties.tabs.Visible(1));
  EXPECT_EQ(Stored("EFTA"), 0);
}

}  // namespace
}  // namespace velor::navi
