/*
 * Connects the button logic of PressTransfer to the country table, the export writer and the
 * global start-up state. PressTransferButton copies the start-up state into a local one, runs the
 * press on it through an ExportPressHost, and copies it back at the end. The host looks the
 * country up again for the check and for the write, because those calls take a table object and
 * not the plain facts.
 */
#include "ui/windows/transfer_press.h"

#include <utility>

#include "tariff/countries.h"
#include "tariff/transferfile.h"
#include "windows/startup.h"

namespace velor::navi {

// The record and the state are held by reference, so both must outlive the host.
ExportPressHost::ExportPressHost(const tariff::DutyDecoded& record, const TransferState& state,
                                 TransferOptions options,
                                 std::function<std::optional<std::string>()> pick,
                                 std::function<void()> close)
    : record_(record),
      state_(state),
      options_(options),
      pick_(std::move(pick)),
      close_(std::move(close)) {}

std::optional<CountryFacts> ExportPressHost::FindCountry(const std::string& text, bool by_sigla) {
  return FindCountryInTable(text, by_sigla);
}

std::optional<std::string> ExportPressHost::PickCountry() {
  // Without a look-up function the answer is the same as a cancelled one, and PressTransfer then
  // returns false.
  return pick_ ? pick_() : std::nullopt;
}

bool ExportPressHost::CheckCountry(const tariff::TVaskDerFull& entry, const CountryFacts& country) {
  tariff::TDBPais pais;
  pais.ShowErrors = false;
  if (!pais.FindCode(country.code.c_str())) return false;
  return tariff::CheckPaisInPosicion(&entry, &pais);
}

int ExportPressHost::WriteRecord(const tariff::TVaskDerFull& entry, const CountryFacts& country) {
  tariff::TDBPais pais;
  pais.ShowErrors = false;
  // A country that cannot be found again reports a cancel, and the writer is not called.
  if (!pais.FindCode(country.code.c_str())) return tariff::kTransferCancelled;
  return tariff::WriteExportFile(record_, state_.key.c_str(), state_.file_name, pais, entry,
                                 options_.ansi, !options_.country_sigla, options_.check_key);
}

void ExportPressHost::CloseProgram() {
  if (close_) close_();
}

TransferState TransferStateFromStartup() {
  const StartupState& s = Startup();
  return {s.TransferFileName, s.TransferKey, s.TransferCountry, s.TransferSettled};
}

void TransferStateToStartup(const TransferState& state) {
  StartupState& s = Startup();
  s.TransferFileName = state.file_name;
  s.TransferKey = state.key;
  s.TransferCountry = state.country;
  s.TransferSettled = state.settled;
}

bool PressTransferButton(const tariff::TVaskDerFull* entry, const tariff::DutyDecoded& record,
                         TransferOptions options, std::function<std::optional<std::string>()> pick,
                         std::function<void()> close) {
  TransferState state = TransferStateFromStartup();
  // The program closes only once the start-up state says the line is settled.
  const auto settle_then_close = [&state, close = std::move(close)] {
    TransferStateToStartup(state);
    if (close) close();
  };
  ExportPressHost host(record, state, options, std::move(pick), settle_then_close);
  // The destructor copies the state back on return and during unwinding alike. It is declared
  // after state, so it runs while state still exists.
  struct WriteBack {
    TransferState& state;
    ~WriteBack() { TransferStateToStartup(state); }
  } write_back{state};
  return PressTransfer(entry, state, host);
}

}  // namespace velor::navi
