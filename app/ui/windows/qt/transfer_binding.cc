// Transfer mode in the Qt program: the switches read into the duties
// window (tabs, line, Transfer button) and its button bound to the export.
#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/dutyrecord.h"
#include "tariff/symboltables.h"
#include "ui/windows/qt/answer_dialogs.h"
#include "ui/windows/qt/derechos_form.h"
#include "ui/windows/transfer_press.h"
#include "ui/xwutil.h"
#include "windows/qt/main_form.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/startup.h"

namespace velor::navi::qt {
namespace {

class QtTransferHost : public TransferHost {
 public:
  explicit QtTransferHost(TFDerechos& duties) : duties_(duties) {}
  void Warn(const std::string& text) override {
    CenteredMessageBox(text, codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
  }
  void SetTransferButton(bool visible) override { duties_.SetTransferMode(visible); }
  bool CanaryMode() const override { return duties_.CanaryMode(); }
  std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override {
    return FindCountryInTable(text, by_sigla);
  }
  int AskOrigin(const std::vector<std::pair<std::string, char>>& origins) override {
    TPaisOrigen dialog(&duties_);
    for (std::size_t i = 0; i < origins.size(); ++i)
      dialog.AddOrigin(origins[i].first, static_cast<int>(i));
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.SelectedOrigin();
  }
  OriginTabs& Tabs() override { return duties_.Logic().Tabs(); }
  void SetCeeVisible(bool on) override { duties_.Logic().SetCeeVisible(on); }
  std::string CurrentCodeKey() override {
    return duties_.CurrentTextsCode ? duties_.CurrentTextsCode() : "";
  }
  const tariff::TVaskOrig* ReadDuties(const std::string& key, int tab) override {
    duties_.Logic().Tabs().Select(tab);
    duties_.ShowCode(key);
    tariff::TDBDer& record = duties_.Logic().Record();
    if (tariff::CompareCodeKeys(key.c_str(), record.Fields().CodeKey) != 0) return nullptr;
    return &record.OrigGroup(tab);
  }
  void ShowLine(int tab, int row) override {
    Refresh();
    duties_.Show();
    duties_.ShowLine(tab, row);
    line_shown = true;
  }
  // A window already showing (the code given on the command line) takes the
  // tabs and the caption the switches gave, as a window shown later does.
  void Refresh() {
    if (duties_.Visible()) duties_.SetCanaryMode(duties_.CanaryMode());
  }
  bool line_shown = false;

 private:
  TFDerechos& duties_;
};

}  // namespace

void QtWindowFactory::SetupTransferMode(foundation::TProgramArgs& args) {
  if (!duties_ || !main_) return;
  TFDerechos& duties = *duties_;
  TransferSwitches switches;
  switches.file = TakeOption(args, "/F:");
  switches.key = TakeOption(args, "/L:");
  switches.country = TakeOption(args, "/P:");
  TransferState state;
  QtTransferHost host(duties);
  TMainForm& main = *main_;
  // A setup that raises (a country whose main origin is of no group) has
  // read the switches all the same: the session they started stays whole,
  // its button bound and its closing question armed, while the application
  // shows the error.
  const auto finish = [&] {
    if (!host.line_shown) host.Refresh();
    state.settled = state.file_name.empty();
    TransferStateToStartup(state);
    duties.Logic().TransferCountry = state.country;
    duties.OnTransfer = [&duties, &main] {
      const MainSettingsState& s = main.Logic().Settings();
      const TransferOptions options{s.TransferANSI, s.TransferPaisSigla, s.TransferCheckLiq};
      struct Keep {
        TFDerechos& d;
        ~Keep() { d.Logic().TransferCountry = Startup().TransferCountry; }
      } keep{duties};
      PressTransferButton(
          duties.Logic().SelectedEntry(), duties.Logic().Record().Decoded(), options,
          [&duties] { return duties.PickTransferCountry(); }, [&main] { main.close(); });
    };
  };
  try {
    navi::SetupTransferMode(switches, state, host, tariff::DerHasCountry);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace velor::navi::qt
