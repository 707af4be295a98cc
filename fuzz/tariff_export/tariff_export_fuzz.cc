// The Transfer export's readers and composer on arbitrary input.
//
// Input: byte 0 the flags (bit 0 Canary mode, bit 1 a point as the decimal
// separator, bit 2 TransferANSI, bit 3 the two-letter country form); then
// four sections, each a length byte and that many bytes: a duty text for
// the grammar test, an AIEM text for its reader, the CFILE-D text (after
// the code key) and an excise list; the rest is the FILE-D text after the
// code key and the 3-byte REF. Every entry of the decoded record is
// composed: a record of 747 (783) bytes without control bytes, or a refusal
// with its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/formatsettings.h"
#include "tariff/codekey.h"
#include "tariff/dutytextcheck.h"
#include "tariff/tests/maplookups.h"
#include "tariff/transfer.h"
#include "tariff/symbol_lines.h"

#include "fuzz_input.h"

using namespace velor;
using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The grammar test on a buffer of exactly the text's size.
void DutyText(const std::string& text) {
  auto buffer = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.data(), text.size());
  IsValidDutyText(std::string_view(buffer.get(), text.size()));
}

void Aiem(const std::string& text) {
  std::string block, error;
  const bool ok = AiemBlock(text, text.size() & 1, block, error);
  Check(ok ? block.size() == 31 && error.empty() : !error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool ready = [] {
    InitCodeSettings();
    return true;
  }();
  (void)ready;
  const std::uint8_t flags = data[0];
  const bool canary = flags & 1;
  foundation::SetDecimalSeparator(flags & 2 ? '.' : ',');
  const std::uint8_t* p = data + 1;
  const std::uint8_t* end = data + size;

  DutyText(fuzzing::TakeText(p, end));
  Aiem(fuzzing::TakeText(p, end));

  const std::string key = "0101210000 ";
  MapDutyLookups lookups;
  lookups.canary[key] = key + fuzzing::TakeText(p, end);
  lookups.units.AddStr(tariff_lines::UnitLine('K', "EUR/100 kg", "Euros por 100 kg"));
  lookups.units.AddStr(tariff_lines::UnitLine('H', "EUR/hl", "Euros por hectolitro"));
  lookups.levies.AddStr(tariff_lines::LevyLine('S', "AD S/Z", "azúcar"));
  const std::string excise = fuzzing::TakeText(p, end);

  const std::string record =
      key + std::string(3, '\0') + std::string(reinterpret_cast<const char*>(p), end - p);
  DutyDecoded decoded;
  try {
    decoded.Decode(record.c_str(), record.size(), 0, canary, canary ? 7 : 6, lookups);
  } catch (const foundation::Exception&) {
    return 0;
  }

  TransferData input;
  input.record = &decoded;
  input.heading = "Caballos, asnos, mulos y burd\xe9ganos, vivos.";
  input.description = "Reproductores\nde raza pura (TEXT 7)";
  input.descriptionText = input.description;
  input.symbolNames = "CV, SANIM, FITEX";
  input.excise = {excise, excise};
  input.aiem = decoded.Group(0).Aiem;
  input.units = &lookups.units;
  TransferFormat format;
  format.canary = canary;
  format.ansi = flags & 4;
  format.numericCountry = !(flags & 8);
  const TransferCountry country{"US", "400"};
  for (int g = 0; g < kOriginGroupCount; ++g) {
    for (const TVaskDerFull* entry : decoded.Group(g).All()) {
      std::string pref = ComputePreferenceKey(entry->Der(), country.sigla, canary);
      Check(pref.empty() || pref.size() == 3);
      if (pref.empty()) pref = "100";
      std::string out, refusal;
      if (ComposeTransferRecord(*entry, pref, country, input, format, out, refusal)) {
        Check(out.size() == (canary ? kTransferCanaryRecordSize : kTransferRecordSize));
        for (char c : out) Check(static_cast<unsigned char>(c) >= 0x20);
        Check(refusal.empty());
      } else {
        Check(!refusal.empty());
      }
    }
  }
  return 0;
}
