/*
 * Carries out the configuration dialog's steps on whichever of the duties, texts and results
 * windows exist, and moves its options to and from the settings record. Calls about origin tabs go
 * to the duties window when it offers them; otherwise they act on copies of the stored switches
 * held here. Steps aimed at an absent window do nothing, so the dialog needs no checks of its own.
 * Origin switches and print margins are saved whether or not a window is open.
 */
#include "windows/config_targets.h"

#include "foundation/xinifile.h"
#include "ui/htmlview/margins.h"
#include "ui/mainsettings.h"

namespace velor::navi {

using foundation::TXIniFile;
using foundation::UserSectionName;

OriginTabs::Flags ReadOriginSwitches() {
  TXIniFile ini(foundation::GetIniFileName());
  const std::string section = UserSectionName("ORIGENES");
  OriginTabs::Flags flags{};
  // A missing key reads as 1 and so as visible; a stored value other than 1 reads as hidden.
  for (int i = 0; i < OriginTabs::kCount; ++i)
    flags[i] = ini.ReadInteger(section, OriginTabs::kSettingKeys[i], 1) == 1;
  return flags;
}

MainConfigTargets::MainConfigTargets(AppWindows& windows, DutiesOptionsView* duties)
    : windows_(windows), duties_(duties) {
  // The stored switches are read just once, here, and only when no duties view answers; later tab
  // changes then go to these copies.
  if (Duties() == nullptr) {
    const OriginTabs::Flags flags = ReadOriginSwitches();
    stored_.Load(flags);
    stored_cee_ = flags[0];
  }
}

DutiesOptionsView* MainConfigTargets::Duties() const {
  // Looked up afresh on each call, so a change of `windows_.duties` is seen at once. The cast
  // gives nil both for no window and for one that offers no tabs.
  return duties_ != nullptr ? duties_ : dynamic_cast<DutiesOptionsView*>(windows_.duties);
}

OriginTabs& MainConfigTargets::Tabs() {
  DutiesOptionsView* d = Duties();
  return d != nullptr ? d->Origins() : stored_;
}

void MainConfigTargets::RefreshOriginTab() {
  if (DutiesOptionsView* d = Duties()) d->RefreshOriginTab();
}

void MainConfigTargets::RerunTextsChange() {
  if (windows_.texts != nullptr && OnRerunTextsChange) OnRerunTextsChange();
}

void MainConfigTargets::ReloadSettings() {
  if (windows_.texts != nullptr) windows_.texts->ReloadSettings();
}

void MainConfigTargets::RefreshList() {
  if (windows_.results != nullptr) windows_.results->RefreshList();
}

bool MainConfigTargets::TransferMode() {
  DutiesOptionsView* d = Duties();
  return d != nullptr && d->TransferMode();
}

int MainConfigTargets::CurrentOriginTab() {
  return Tabs().Current();
}

bool MainConfigTargets::OriginTabVisible(int tab) {
  return Tabs().Visible(tab);
}

void MainConfigTargets::SelectOriginTab(int tab) {
  Tabs().Select(tab);
  // Origins() is only the model; the window's tab strip has to be told after each change to it.
  if (DutiesOptionsView* d = Duties()) d->OriginsChanged();
}

void MainConfigTargets::SetOriginTabVisible(int tab, bool visible) {
  if (tab < 0 || tab >= OriginTabs::kCount) return;
  Tabs().SetVisible(tab, visible);
  if (DutiesOptionsView* d = Duties()) d->OriginsChanged();
}

bool MainConfigTargets::CeeVisible() {
  DutiesOptionsView* d = Duties();
  return d != nullptr ? d->CeeVisible() : stored_cee_;
}

void MainConfigTargets::SetCeeVisible(bool visible) {
  if (DutiesOptionsView* d = Duties())
    d->SetCeeVisible(visible);
  else
    stored_cee_ = visible;
}

void MainConfigTargets::SaveActiveControl() {
  if (DutiesOptionsView* d = Duties()) d->SaveActiveControl();
}

void MainConfigTargets::RestoreActiveControl() {
  if (DutiesOptionsView* d = Duties()) d->RestoreActiveControl();
}

void MainConfigTargets::ApplyHintMode(bool floating) {
  if (DutiesOptionsView* d = Duties()) d->ApplyHintMode(floating);
  // Runs even without a duties window, since other windows follow the hint mode through it.
  if (OnHintMode) OnHintMode(floating);
}

void MainConfigTargets::WriteOrigin(const std::string& key, int value) {
  TXIniFile ini(foundation::GetIniFileName());
  ini.WriteInteger(UserSectionName("ORIGENES"), key, value);
}

void MainConfigTargets::SaveHtmlPrintMargins(const MarginValues& m) {
  // The qualifier is needed: inside the class the plain name finds this one-argument method, not
  // the namespace's function.
  navi::SaveHtmlPrintMargins(m.left, m.top, m.right, m.bottom);
}

ConfigOptions ConfigOptionsOf(const TMainSettings& s) {
  // Filled by position, so the order must stay that of the fields in ConfigOptions.
  return {s.HintFloating, s.MaxInforme, s.NoAskToPrint, s.TransferANSI, s.TransferPaisSigla,
          s.TransferCheckLiq};
}

void StoreConfigOptions(const ConfigOptions& o) {
  TMainSettings& s = MainSettings();
  s.HintFloating = o.HintFloating;
  s.MaxInforme = o.MaxInforme;
  s.NoAskToPrint = o.NoAskToPrint;
  s.TransferANSI = o.TransferANSI;
  s.TransferPaisSigla = o.TransferPaisSigla;
  s.TransferCheckLiq = o.TransferCheckLiq;
}

}  // namespace velor::navi
