// The configuration dialog's apply over recording windows, on a real
// NAVI.INI in a temporary folder.
#include "windows/config_form.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "foundation/xinifile.h"
#include "tariff/desc.h"
#include "ui/headless/headless.h"
#include "windows/tests/temp_settings.h"

namespace velor::navi {
namespace {

using ui::headless::Answer;

// Stands in for the windows the dialog acts on. Each action is logged in calls in the order it
// came, and the setters also update the fields that the getters return, so the logic reads back
// what it changed. Queries such as TransferMode are not logged.
struct RecordingTargets : ConfigTargets {
  std::vector<std::string> calls;
  bool transfer = false;
  int current = 0;
  std::array<bool, kOriginCount> visible{true, true, true, true, true, true, true};
  bool cee = true;
  std::vector<MarginValues> margins;

  void Call(std::string s) { calls.push_back(std::move(s)); }
  void RefreshOriginTab() override { Call("refresh origin tab"); }
  void RerunTextsChange() override { Call("texts change"); }
  void ReloadSettings() override { Call("reload settings"); }
  void RefreshList() override { Call("refresh list"); }
  bool TransferMode() override { return transfer; }
  int CurrentOriginTab() override { return current; }
  bool OriginTabVisible(int tab) override { return visible[tab]; }
  void SelectOriginTab(int tab) override {
    current = tab;
    Call("select " + std::to_string(tab));
  }
  void SetOriginTabVisible(int tab, bool on) override {
    visible[tab] = on;
    Call("tab " + std::to_string(tab) + (on ? " shown" : " hidden"));
  }
  bool CeeVisible() override { return cee; }
  void SetCeeVisible(bool on) override {
    cee = on;
    Call(std::string("cee ") + (on ? "1" : "0"));
  }
  void SaveActiveControl() override { Call("save active"); }
  void RestoreActiveControl() override { Call("restore active"); }
  void ApplyHintMode(bool floating) override { Call(std::string("hint ") + (floating ? "floating" : "panel")); }
  void WriteOrigin(const std::string& key, int value) override { Call(key + "=" + std::to_string(value)); }
  void SaveHtmlPrintMargins(const MarginValues& m) override {
    margins.push_back(m);
    Call("margins");
  }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // A call that was not made gives calls.size(), which is higher than the index of each recorded
  // one.
  int Index(const std::string& s) const {
    return static_cast<int>(std::find(calls.begin(), calls.end(), s) - calls.begin());
  }
};

// The members exist before the TConfigLogic a test creates and outlast it. The logic works on
// targets_ and options_ themselves, so the tests read its effects there.
class ConfigForm : public ::testing::Test {
 protected:
  testing::TempSettings settings_;
  ui::headless::Headless ui_;
  RecordingTargets targets_;
  ConfigOptions options_;
};

TEST_F(ConfigForm, ApplyMovesTheTabBeforeTheVisibilityPassAndWritesEverything) {
  targets_.current = 1;
  TConfigLogic logic(targets_, options_);
  // The margins go in as top, left, bottom, right: "1.5" is checked below as top and "0.5" as
  // right.
  ConfigValues v = logic.Show({"1.5", "2", "2", "0.5"});
  EXPECT_TRUE(v.ask_print);
  EXPECT_EQ(v.origins.checked, targets_.visible);
  // Box 0 is CEE and box 1 is EFTA, the current tab, so box 2 is the first one left checked.
  v.origins.checked = {false, false, true, true, true, true, true};
  v.ask_print = false;
  v.transfer_ansi = true;
  // This changes the option at once, but the window call "hint panel" comes only with
  // ApplySettings.
  logic.SetHintFloating(false);
  ASSERT_TRUE(logic.ApplySettings(v));

  EXPECT_EQ(targets_.calls.front(), "refresh origin tab");
  EXPECT_LT(targets_.Index("reload settings"), targets_.Index("save active"));
  // The current tab's box went off: the first checked tab is selected first.
  EXPECT_LT(targets_.Index("select 2"), targets_.Index("tab 1 hidden"));
  EXPECT_EQ(targets_.current, 2);
  EXPECT_EQ(targets_.visible, (std::array<bool, kOriginCount>{false, false, true, true, true, true, true}));
  // Unchecked boxes are written as 0 and checked ones as 1; CEE also has its own visibility flag,
  // which has to follow its box.
  for (const char* w : {"CEE=0", "EFTA=0", "MEDIT=1", "SPGPMD=1", "cee 0", "hint panel"})
    EXPECT_TRUE(targets_.Called(w)) << w;
  EXPECT_EQ(targets_.calls.back(), "restore active");
  ASSERT_EQ(targets_.margins.size(), 1u);
  EXPECT_DOUBLE_EQ(targets_.margins[0].top, 1.5);
  EXPECT_DOUBLE_EQ(targets_.margins[0].right, 0.5);
  EXPECT_TRUE(options_.NoAskToPrint);
  EXPECT_TRUE(options_.TransferANSI);
  EXPECT_FALSE(options_.HintFloating);
}

TEST_F(ConfigForm, AllOriginsHiddenIsRefusedAndTransferModeLeavesOriginsAlone) {
  TConfigLogic logic(targets_, options_);
  ConfigValues v = logic.Show({"2", "2", "2", "2"});
  v.origins.checked.fill(false);
  v.ask_print = false;
  // The refusal opens a message box, and the queued answer closes it.
  ui_.Queue(Answer::Result(ui::IDOK));
  EXPECT_FALSE(logic.ApplySettings(v));
  ASSERT_EQ(ui_.Dialogs().size(), 1u);
  EXPECT_EQ(ui_.Dialogs()[0].text,
            std::string(codepage::Ansi("No se pueden ocultar todos los orígenes.\rPor lo menos debe "
                                       "estar visible uno de ellos.")));
  // The refusal comes before the active control is saved, and the margins and the print option
  // keep their old state.
  EXPECT_FALSE(targets_.Called("save active"));
  EXPECT_TRUE(targets_.margins.empty());
  EXPECT_FALSE(options_.NoAskToPrint);

  RecordingTargets transfer;
  transfer.transfer = true;
  TConfigLogic in_transfer(transfer, options_);
  // The same boxes that were refused above are accepted here, because transfer mode does not look
  // at the origins. No Show is needed first.
  EXPECT_TRUE(in_transfer.ApplySettings(v));
  for (const std::string& c : transfer.calls) {
    // An entry with '=' comes from WriteOrigin. The rfind from position 0 matches only at the
    // start, so "refresh origin tab" does not count as a tab being shown or hidden.
    EXPECT_EQ(c.find('='), std::string::npos) << c;
    EXPECT_NE(c.rfind("tab ", 0), 0u) << c;
  }
  EXPECT_EQ(transfer.margins.size(), 1u);
  EXPECT_TRUE(options_.NoAskToPrint);
}

TEST_F(ConfigForm, ABadMarginStopsAtTheMarginsWithTheOriginsApplied) {
  TConfigLogic logic(targets_, options_);
  // The empty text is the left margin. It is converted only after the origins are applied, so
  // unchecking box 3, LOME, takes effect before the error.
  ConfigValues v = logic.Show({"2", "", "2", "2"});
  v.origins.checked[3] = false;
  v.max_informe = false;
  try {
    logic.ApplySettings(v);
    ADD_FAILURE() << "applied with an empty margin";
  } catch (const foundation::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'' no es un valor de coma flotante v\xE1lido");
  }
  // The origins are not rolled back when the margin fails: the value is written and the tab stays
  // hidden.
  EXPECT_TRUE(targets_.Called("LOME=0"));
  EXPECT_FALSE(targets_.visible[3]);
  EXPECT_TRUE(targets_.margins.empty());
  EXPECT_TRUE(options_.MaxInforme);  // step 6 not reached
  // The active control is restored even though an exception leaves ApplySettings.
  EXPECT_EQ(targets_.calls.back(), "restore active");
}

TEST_F(ConfigForm, CancelRestoresTheHintModeAndItsPanelsOnlyWhenChanged) {
  TConfigLogic logic(targets_, options_);
  logic.Show({"2", "2", "2", "2"});
  // Nothing changed since Show, so Cancel has no window to call.
  logic.Cancel();
  EXPECT_TRUE(targets_.calls.empty());

  logic.SetHintFloating(false);
  EXPECT_FALSE(options_.HintFloating);
  logic.Cancel();
  EXPECT_TRUE(options_.HintFloating);
  // The single entry comes from Cancel; SetHintFloating changed the option without a window call.
  EXPECT_EQ(targets_.calls, (std::vector<std::string>{"hint floating"}));
}

TEST_F(ConfigForm, AChosenFontReachesBothPageSettings) {
  const ui::Font chosen{"Courier New", 13, ui::kItalic, ui::clMaroon};
  {
    TConfigLogic logic(targets_, options_);
    ConfigValues v = logic.Show({"2", "2", "2", "2"});
    // Queued before ChangeFont, which opens the font dialog and gets this font as the user's
    // choice.
    ui_.Queue(Answer::ChooseFont(chosen));
    ASSERT_TRUE(logic.ChangeFont(2));
    EXPECT_EQ(logic.LevelFont(2), chosen);
    ASSERT_TRUE(logic.ApplySettings(v));
  }
  // New page objects read the settings back, so the check covers what ApplySettings stored and not
  // what the logic held in memory.
  TDBPageSource texts([] { return std::make_unique<tariff::TDesc>(); }, nullptr);
  texts.LoadSettings();
  TDBPageReconstruccion recons;
  recons.LoadSettings();
  // The cast gives both entries the same pointer type, without which the braced list has no
  // deducible element type.
  for (TDBPageSource* page : {&texts, static_cast<TDBPageSource*>(&recons)}) {
    SCOPED_TRACE(page->SectionName());
    EXPECT_EQ(page->GetCodeFont(2).Font, chosen);
    EXPECT_EQ(page->GetDescFont(2).Font, chosen);
    // The font was chosen for level 2, so level 1 must not pick it up.
    EXPECT_NE(page->GetCodeFont(1).Font, chosen);
  }
}

}  // namespace
}  // namespace velor::navi
