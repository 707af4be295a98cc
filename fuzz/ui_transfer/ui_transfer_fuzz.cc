// Arbitrary "/F:", "/L:" and "/P:" texts through SetupTransferMode, over an
// in-memory country table and a duty record decoded from the input, and
// arbitrary filter bytes through the look-up's filter match.
//
// Input: byte 0 the flags (bit 0 "/F:" given, bit 1 "/L:", bit 2 "/P:",
// bit 3 Canary mode, bits 4-5 the origin dialog's answer, 3 for Cancel);
// then five sections, each a length byte and that many bytes: the "/F:",
// "/L:" and "/P:" texts, the country table (per country: two letters, three
// digits, its origin letters up to ";") and the filter; the rest is the
// FILE-D text after the code key and the 3-byte REF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "tariff/codekey.h"
#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/tests/maplookups.h"
#include "ui/windows/country_lookup.h"
#include "ui/windows/transfer_mode.h"

#include "fuzz_input.h"

using namespace velor;
using namespace velor::navi;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class FuzzHost : public TransferHost {
 public:
  std::vector<CountryFacts> countries;
  tariff::DutyDecoded* decoded = nullptr;
  bool canary = false;
  int answer = -1;
  OriginTabs tabs;
  std::pair<int, int> shown{-1, -1};

  void Warn(const std::string&) override {}
  void SetTransferButton(bool) override {}
  bool CanaryMode() const override { return canary; }
  std::optional<CountryFacts> FindCountry(const std::string& text, bool by_sigla) override {
    for (const CountryFacts& c : countries)
      if ((by_sigla ? c.sigla : c.code) == text) return c;
    return std::nullopt;
  }
  int AskOrigin(const std::vector<std::pair<std::string, char>>& origins) override {
    Check(origins.size() >= 2 && origins.size() <= 3);
    return answer;
  }
  OriginTabs& Tabs() override { return tabs; }
  void SetCeeVisible(bool) override {}
  std::string CurrentCodeKey() override { return key; }
  const tariff::TVaskOrig* ReadDuties(const std::string&, int tab) override {
    Check(tab >= 0 && tab < OriginTabs::kCount);
    return decoded ? &decoded->Group(tab) : nullptr;
  }
  void ShowLine(int tab, int row) override { shown = {tab, row}; }

  std::string key;  // the texts window's code key
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool ready = [] {
    tariff::InitCodeSettings();
    return true;
  }();
  (void)ready;
  const std::uint8_t flags = data[0];
  const std::uint8_t* p = data + 1;
  const std::uint8_t* end = data + size;
  TransferSwitches switches;
  const std::string file = fuzzing::TakeText(p, end), key = fuzzing::TakeText(p, end), country = fuzzing::TakeText(p, end);
  if (flags & 1) switches.file = file;
  if (flags & 2) switches.key = key;
  if (flags & 4) switches.country = country;
  const std::string table = fuzzing::TakeText(p, end);
  const std::string filter = fuzzing::TakeText(p, end);

  FuzzHost host;
  host.canary = flags & 8;
  host.answer = ((flags >> 4) & 3) == 3 ? -1 : (flags >> 4) & 3;
  std::vector<CountryRowText> rows;
  for (std::size_t i = 0; i + 5 <= table.size();) {
    std::size_t stop = table.find(';', i + 5);
    if (stop == std::string::npos) stop = table.size();
    CountryFacts c{table.substr(i, 2), table.substr(i + 2, 3), table.substr(i + 5, stop - i - 5), 0};
    if (c.origins.size() > 3) c.origins.resize(3);
    c.main = c.origins.empty() ? 0 : c.origins[0];
    rows.push_back({c.code, c.sigla, c.sigla + c.code});
    host.countries.push_back(std::move(c));
    i = stop + 1;
  }

  const int match = FirstFilterMatch(
      rows.size(), [&](std::size_t i) -> const CountryRowText& { return rows[i]; }, filter);
  Check(match >= -1 && match < static_cast<int>(rows.size()));

  const std::string code = "0101210000 ";
  host.key = code;
  tariff::MapDutyLookups lookups;
  const std::string record =
      code + std::string(3, '\0') + std::string(reinterpret_cast<const char*>(p), end - p);
  tariff::DutyDecoded decoded;
  try {
    decoded.Decode(record.c_str(), record.size(), 0, host.canary, host.canary ? 7 : 6, lookups);
    host.decoded = &decoded;
  } catch (const foundation::Exception&) {
    host.decoded = nullptr;
  }

  TransferState state;
  TransferSetup setup;
  try {
    setup = SetupTransferMode(
        switches, state, host, [](const tariff::TVaskDer& e, const std::string& code) {
          for (const std::string& c : e.GetCountries())
            if (c == code) return true;
          return false;
        });
  } catch (const foundation::Exception& e) {
    // The one raise: a country of fewer than two usable origins whose main
    // letter is of no group.
    bool named = false;
    for (const CountryFacts& c : host.countries)
      named = named || e.Message() == std::string("Invalid Orig ") + c.main;
    Check(named);
    return 0;
  }
  Check(setup.origin_tab >= -1 && setup.origin_tab < OriginTabs::kCount);
  Check(host.tabs.FirstVisible() >= 0);
  if (host.shown.first >= 0) {
    const std::size_t count = decoded.Group(host.shown.first).All().size();
    Check(host.shown.second == 0 || host.shown.second < static_cast<int>(count));
  }
  if (!switches.key || key.size() != 3) Check(state.key.empty() || (switches.key && state.key == key));
  return 0;
}
