/*
 * Joins the duties window to the main and texts windows by filling its hooks, then places it and
 * creates it with the tabs stored in the settings. Hooks that need the texts window look it up
 * through Windows() at each call and cope with its absence. The main window is captured by
 * reference, so it must live as long as the hooks can be called.
 */
#include "windows/qt/duties_binding.h"

#include "foundation/xinifile.h"
#include "tariff/codekey.h"
#include "tariff/dutyrecord.h"
#include "ui/qt/qt_convert.h"
#include "ui/windows/qt/derechos_form.h"
#include "windows/app_windows.h"
#include "windows/qt/main_form.h"
#include "windows/qt/window_places.h"

namespace velor::navi::qt {

void BindDuties(TFDerechos& duties, TMainForm& main) {
  duties.CurrentTextsCode = [] {
    tariff::TCodeKey key = {};
    if (TextsView* texts = Windows().texts) texts->GetCurrentCode(key);
    // The key is copied at its full fixed size, zero bytes included. Without a texts window the
    // result is kCodeKeySize zero bytes, not an empty string.
    return std::string(key, tariff::kCodeKeySize);
  };
  duties.OnTitleCode = [&main](const std::string& dotted) { main.Logic().SetTitleCode(dotted); };
  duties.OnForwardKey = [&main](int key, TShiftState shift) { main.Logic().FormKeyDown(key, shift); };
  duties.OnTextsGoto = [](const std::string& key) {
    if (TextsView* texts = Windows().texts) texts->GotoCode(key.c_str());
  };
  duties.OnTextsShow = [](const std::string& key) {
    if (TextsView* texts = Windows().texts) {
      texts->GotoCode(key.c_str());
      texts->Show();
    }
  };
  duties.OnClosed = [&duties, &main] {
    TextsView* texts = Windows().texts;
    if (texts != nullptr && !texts->Visible()) {
      foundation::TXIniFile ini(foundation::GetIniFileName());
      ini.WriteString(foundation::UserSectionName("DBVelor"), "sCode",
                      tariff::CodeKeyToStr(duties.Logic().Record().Fields().CodeKey));
    }
    main.StateChanged();
    // The user's close hands the front to the texts window. A close that
    // follows the texts window's line comes after the command that moved
    // it, and the window that command showed (the results of a search)
    // keeps the front.
    if (texts != nullptr && texts->Visible() && !duties.ClosingForTextsLine()) texts->Show();
  };
  duties.OnPaises = [&main] { main.PaisesClick(); };
  duties.MaxInforme = [&main] { return main.Logic().Settings().MaxInforme; };
  duties.OnSymbolTable = [&main](int list) { main.Notes().ShowSymbolTable(list); };
  duties.OnLogo = [&main] { main.Logic().OpenProductsPage(); };

  foundation::TXIniFile ini(foundation::GetIniFileName());
  const std::string section = foundation::UserSectionName("ORIGENES");
  OriginTabs::Flags switches{};
  // A missing key reads as 1, so a tab is on by default. The tests differ: a stored 2 turns a tab
  // off, while the same 2 under "CEE" below counts as on.
  for (int i = 0; i < OriginTabs::kCount; ++i)
    switches[i] = ini.ReadInteger(section, OriginTabs::kSettingKeys[i], 1) == 1;
  PlaceBelowMain(duties, &main, 2, {}, foundation::UserSectionName("Derechos"));
  duties.Create(switches, ini.ReadInteger(section, "CEE", 1) != 0);
}

void SaveDutiesPlace(TFDerechos& duties) {
  foundation::SaveFormPlacement(std::nullopt, foundation::UserSectionName("Derechos"),
                                ui::qt::HandleOf(&duties));
}

}  // namespace velor::navi::qt
