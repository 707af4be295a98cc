// The Transfer button over the export: the country check of the chosen
// entry and the record written for the calling program, with the session's
// state kept in the start-up state.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/windows/transfer_mode.h"

namespace velor::tariff {
class DutyDecoded;
}

namespace velor::navi {

// What the record's form takes from the settings ("TransferANSI",
// "TransferPaisSigla", "TransferCheckLiq").
struct TransferOptions {
  bool ansi = false;
  bool country_sigla = false;  // the two-letter code instead of the numeric one
  bool check_key = false;
};

// TransferPressHost over CheckPaisInPosicion and WriteExportFile.
class ExportPressHost : public TransferPressHost {
 public:
  // `record` is the read the entries belong to; `pick` the look-up over the
  // entry's countries (the 3-digit code chosen); `close` ends the program.
  ExportPressHost(const tariff::DutyDecoded& record, const TransferState& state,
                  TransferOptions options, std::function<std::optional<std::string>()> pick,
                  std::function<void()> close);

  std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override;
  std::optional<std::string> PickCountry() override;
  bool CheckCountry(const tariff::TVaskDerFull& entry, const CountryFacts& country) override;
  int WriteRecord(const tariff::TVaskDerFull& entry, const CountryFacts& country) override;
  void CloseProgram() override;

 private:
  const tariff::DutyDecoded& record_;
  const TransferState& state_;
  TransferOptions options_;
  std::function<std::optional<std::string>()> pick_;
  std::function<void()> close_;
};

// The session's state as the start-up holds it, and back.
TransferState TransferStateFromStartup();
void TransferStateToStartup(const TransferState& state);

// The press on `entry` with the start-up's state: what PressTransfer does,
// the state written back on every path (an exception too).
bool PressTransferButton(const tariff::TVaskDerFull* entry, const tariff::DutyDecoded& record,
                         TransferOptions options, std::function<std::optional<std::string>()> pick,
                         std::function<void()> close);

}  // namespace velor::navi
