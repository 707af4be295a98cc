/*
 * Holds the logic of the settings dialog, with every effect on the other windows going through
 * ConfigTargets. Show fills the dialog's values from the options and targets, ApplySettings writes
 * them back, and Cancel undoes the hint mode. The two page sources, texts and reconstruction, are
 * loaded at construction, changed by ChangeFont and saved by ApplySettings.
 */
#include "windows/config_form.h"

#include "codepage/codepage.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "ui/platform.h"
#include "ui/xwutil.h"

namespace velor::navi {

TConfigLogic::TConfigLogic(ConfigTargets& targets, ConfigOptions& options)
    : targets_(targets),
      options_(options),
      texts_(std::make_unique<TDBPageSource>([] { return std::make_unique<tariff::TDesc>(); },
                                             tariff::dbTextGetFile())),
      recons_(std::make_unique<TDBPageReconstruccion>()) {
  texts_->LoadSettings();
  recons_->LoadSettings();
}

ConfigValues TConfigLogic::Show(const MarginTexts& margins) {
  // Kept for Cancel, which compares against it; Show therefore has to run before Cancel.
  remembered_hint_ = options_.HintFloating;
  ConfigValues v;
  v.hint_floating = options_.HintFloating;
  v.margins = margins;
  v.max_informe = options_.MaxInforme;
  v.ask_print = !options_.NoAskToPrint;
  v.transfer_ansi = options_.TransferANSI;
  v.pais_sigla = options_.TransferPaisSigla;
  v.check_liq = options_.TransferCheckLiq;
  // The origin boxes are always enabled; box 0 shows the CEE flag.
  v.origins.enabled.fill(true);
  v.origins.checked[0] = targets_.CeeVisible();
  for (int i = 1; i < kOriginCount; ++i) v.origins.checked[i] = targets_.OriginTabVisible(i);
  return v;
}

bool TConfigLogic::ApplySettings(const ConfigValues& v) {
  targets_.RefreshOriginTab();
  targets_.RerunTextsChange();
  texts_->SaveSettings();
  recons_->SaveSettings();
  targets_.ReloadSettings();
  targets_.RefreshList();

  const OriginApply origins = ApplyOrigins(v.origins, targets_.CurrentOriginTab(), targets_.TransferMode());
  // The page settings are already saved here; a refusal leaves the origins, margins and options as
  // they were.
  if (origins.refused) {
    CenteredMessageBox(codepage::Ansi(
                           "No se pueden ocultar todos los orígenes.\rPor lo menos debe estar "
                           "visible uno de ellos.")
                           .view(),
                       codepage::Ansi("Atención").view(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  // Restored on every way out, the conversion error's included.
  struct ActiveControl {
    ConfigTargets& t;
    bool saved;
    ~ActiveControl() {
      if (saved) t.RestoreActiveControl();
    }
  } active{targets_, origins.visible.has_value()};
  if (origins.visible) {
    targets_.SaveActiveControl();
    // The tab to move to is made visible and selected before the loop below can hide the current
    // one.
    if (origins.select_tab) {
      targets_.SetOriginTabVisible(*origins.select_tab, true);
      targets_.SelectOriginTab(*origins.select_tab);
    }
    for (int i = 0; i < kOriginCount; ++i) targets_.SetOriginTabVisible(i, (*origins.visible)[i]);
    for (const auto& [key, value] : origins.writes) targets_.WriteOrigin(key, value);
    if (origins.cee_visible) targets_.SetCeeVisible(*origins.cee_visible);
  }

  // A conversion error leaves from here, with the origins already written and the options still
  // unchanged.
  targets_.SaveHtmlPrintMargins(ConvertMargins(v.margins));

  options_.TransferANSI = v.transfer_ansi;
  options_.TransferPaisSigla = v.pais_sigla;
  options_.MaxInforme = v.max_informe;
  options_.TransferCheckLiq = v.check_liq;
  options_.NoAskToPrint = !v.ask_print;
  targets_.ApplyHintMode(options_.HintFloating);
  return true;
}

void TConfigLogic::Cancel() {
  const bool changed = options_.HintFloating != remembered_hint_;
  options_.HintFloating = remembered_hint_;
  if (changed) targets_.ApplyHintMode(options_.HintFloating);
}

ui::Font TConfigLogic::LevelFont(int level) const {
  return texts_->GetCodeFont(level).Font;
}

bool TConfigLogic::ChangeFont(int level) {
  ui::Font font = LevelFont(level);
  if (!ui::Platform().ChooseFont(font)) return false;
  // Each entry is read, given the new font and written back, so its other fields survive. Code and
  // description of the level get the same font on both pages, which is why LevelFont can read just
  // one of the four.
  for (TDBPageSource* page : {texts_.get(), static_cast<TDBPageSource*>(recons_.get())}) {
    TPageFontEntry code = page->GetCodeFont(level);
    code.Font = font;
    page->SetCodeFont(level, code);
    TPageFontEntry desc = page->GetDescFont(level);
    desc.Font = font;
    page->SetDescFont(level, desc);
  }
  return true;
}

}  // namespace velor::navi
