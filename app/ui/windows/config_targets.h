// The configuration dialog's targets in the program: the duties, texts and
// results windows reached through their views. A duties window with origin
// tabs offers them as a DutiesOptionsView; without one the stored
// "ORIGENES" switches stand for the tabs, so the dialog shows and writes
// what the duties window reads when it is made.
#pragma once

#include <functional>

#include "ui/mainsettings.h"
#include "windows/app_windows.h"
#include "windows/config_form.h"
#include "windows/origin_tabs.h"

namespace velor::navi {

// What the configuration dialog reaches in a duties window with tabs.
class DutiesOptionsView {
 public:
  virtual ~DutiesOptionsView() = default;
  // The window's Transfer button is shown.
  virtual bool TransferMode() const = 0;
  virtual OriginTabs& Origins() = 0;
  // The tab strip follows Origins() again.
  virtual void OriginsChanged() = 0;
  virtual bool CeeVisible() const = 0;
  virtual void SetCeeVisible(bool on) = 0;
  // The current origin tab's rows again.
  virtual void RefreshOriginTab() = 0;
  virtual void SaveActiveControl() = 0;
  virtual void RestoreActiveControl() = 0;
  // The status panel follows the hint mode.
  virtual void ApplyHintMode(bool floating) = 0;
};

// The "ORIGENES" switches of the current user (1 when missing) and the
// CEE-visible flag (its "CEE" key).
OriginTabs::Flags ReadOriginSwitches();

class MainConfigTargets : public ConfigTargets {
 public:
  // `windows` outlives the targets; so does `duties`, the duties window's
  // tabs when given (else the duties window's own, when it offers them).
  explicit MainConfigTargets(AppWindows& windows, DutiesOptionsView* duties = nullptr);

  // The texts window reruns its change handler; the texts window and the
  // viewer follow the hint mode. Unset: nothing.
  std::function<void()> OnRerunTextsChange;
  std::function<void(bool floating)> OnHintMode;

  void RefreshOriginTab() override;
  void RerunTextsChange() override;
  void ReloadSettings() override;
  void RefreshList() override;
  bool TransferMode() override;
  int CurrentOriginTab() override;
  bool OriginTabVisible(int tab) override;
  void SelectOriginTab(int tab) override;
  void SetOriginTabVisible(int tab, bool visible) override;
  bool CeeVisible() override;
  void SetCeeVisible(bool visible) override;
  void SaveActiveControl() override;
  void RestoreActiveControl() override;
  void ApplyHintMode(bool floating) override;
  // Into the current user's "ORIGENES" section.
  void WriteOrigin(const std::string& key, int value) override;
  void SaveHtmlPrintMargins(const MarginValues& margins) override;

 private:
  // The duties window's tabs, nil when it has none.
  DutiesOptionsView* Duties() const;
  OriginTabs& Tabs();

  AppWindows& windows_;
  DutiesOptionsView* duties_;
  OriginTabs stored_;
  bool stored_cee_ = true;
};

// The options the dialog edits, from the program's settings record.
ConfigOptions ConfigOptionsOf(const TMainSettings& s);
// Into the program's settings record (MainSettings()), which every window
// reads.
void StoreConfigOptions(const ConfigOptions& options);

}  // namespace velor::navi
