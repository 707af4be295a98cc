// The configuration dialog's state and apply, free of the window system:
// what the controls show, the working page sources whose fonts it edits,
// and ApplySettings's steps over the other windows' public operations.
#pragma once

#include <memory>
#include <string>

#include "ui/dbpage/dbpage_lists.h"
#include "ui/dbpage/dbpage_source.h"
#include "windows/config_logic.h"

namespace velor::navi {

// The other windows as the dialog reaches them.
class ConfigTargets {
 public:
  virtual ~ConfigTargets() = default;
  // Step 1: the duties window refreshes its origin tab; the texts window
  // reruns its change handler for its selected row.
  virtual void RefreshOriginTab() = 0;
  virtual void RerunTextsChange() = 0;
  // Step 2: the texts window reloads its page settings; the results
  // window refreshes.
  virtual void ReloadSettings() = 0;
  virtual void RefreshList() = 0;
  // The duties window's Transfer button is shown.
  virtual bool TransferMode() = 0;
  // The duties window's origin tabs and its CEE-visible flag.
  virtual int CurrentOriginTab() = 0;
  virtual bool OriginTabVisible(int tab) = 0;
  virtual void SelectOriginTab(int tab) = 0;
  virtual void SetOriginTabVisible(int tab, bool visible) = 0;
  virtual bool CeeVisible() = 0;
  virtual void SetCeeVisible(bool visible) = 0;
  // The duties window's active control, cleared and put back around the
  // tab changes.
  virtual void SaveActiveControl() = 0;
  virtual void RestoreActiveControl() = 0;
  // Step 7: the status panels follow the hint mode.
  virtual void ApplyHintMode(bool floating) = 0;
  // The origin keys are written to the section built from "ORIGENES".
  virtual void WriteOrigin(const std::string& key, int value) = 0;
  // The HTML print margins are saved (left, top, right, bottom).
  virtual void SaveHtmlPrintMargins(const MarginValues& margins) = 0;
};

// The options the dialog edits, kept by the main window.
struct ConfigOptions {
  bool HintFloating = true;
  bool MaxInforme = true;
  bool NoAskToPrint = false;
  bool TransferANSI = false;
  bool TransferPaisSigla = false;
  bool TransferCheckLiq = false;
};

// What the dialog's controls hold.
struct ConfigValues {
  bool hint_floating = true;  // rgAyudas item 0
  MarginTexts margins;
  bool max_informe = true;
  bool ask_print = true;
  OriginBoxes origins;
  bool transfer_ansi = false;
  bool pais_sigla = false;
  bool check_liq = false;
};

class TConfigLogic {
 public:
  // Loads both working page sources ("DBPage", "DBPageRecons").
  TConfigLogic(ConfigTargets& targets, ConfigOptions& options);
  TConfigLogic(const TConfigLogic&) = delete;
  TConfigLogic& operator=(const TConfigLogic&) = delete;

  // The controls' values at showing, the hint mode remembered; `margins`
  // are the stored margins' texts ("2" where none is stored).
  ConfigValues Show(const MarginTexts& margins);

  // The apply; false when refused (all origins hidden) with the box shown.
  // A margin that is no number raises EConvertError after steps 1 to 4.
  bool ApplySettings(const ConfigValues& values);
  // Cancel: the remembered hint mode comes back, and the status panels
  // follow it again when it had changed.
  void Cancel();

  // rgAyudasClick: the hint mode changes at once.
  void SetHintFloating(bool floating) { options_.HintFloating = floating; }

  // The font dialog on level `level` (0..5), starting from its code font;
  // on OK the font becomes the code and the description font of the level
  // in both working sources. True on OK.
  bool ChangeFont(int level);
  ui::Font LevelFont(int level) const;

  TDBPageSource& TextsPage() { return *texts_; }
  TDBPageReconstruccion& ReconsPage() { return *recons_; }

 private:
  ConfigTargets& targets_;
  ConfigOptions& options_;
  bool remembered_hint_ = true;
  std::unique_ptr<TDBPageSource> texts_;
  std::unique_ptr<TDBPageReconstruccion> recons_;
};

// The levels of the fonts page: an empty line, then the sample codes.
inline constexpr const char* kLevelSamples[kPageLevels] = {"",           "24",
                                                           "24.56",      "2456.10",
                                                           "2456.10.20", "2456.10.20.10"};

}  // namespace velor::navi
