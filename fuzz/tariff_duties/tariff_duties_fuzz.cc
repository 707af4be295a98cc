// Arbitrary FILE-D and CFILE-D records, FILE-M and FILE-P records and
// anti-dumping texts through the duty decode with in-memory look-ups, then
// through every entry operation; FILE-M and FILE-P records also through
// their own decodes.
//
// Input: byte 0 the flags (bit 0 Canary mode, bit 1 a point as the decimal
// separator); then four sections, each a length byte and that many bytes:
// the CFILE-D text (after the code key), a FILE-M record (every order
// number finds it), the anti-dumping text (items one per line) and a list of
// countries (per country: two letters of code, then its origin letters up to
// ";"); the rest is the FILE-D text after the code key and the 3-byte REF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/formatsettings.h"
#include "tariff/codekey.h"
#include "tariff/countryrecord.h"
#include "tariff/tests/maplookups.h"
#include "tariff/symbol_lines.h"

#include "fuzz_input.h"

using namespace velor;
using namespace velor::tariff;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every order number finds the one FILE-M record of the input.
class FuzzLookups : public MapDutyLookups {
 public:
  std::string order;
  bool FindOrder(const char*, TOrderBlock& block, std::uint16_t& value) override {
    if (order.empty()) return false;
    value = DecodeOrderRecord(reinterpret_cast<const unsigned char*>(order.data()), order.size(),
                              block);
    return true;
  }
};

void Exercise(DutyDecoded& d, const std::string& sigla) {
  const TVaskDer* previous = nullptr;
  for (int g = 0; g < kOriginGroupCount; ++g) {
    TVaskOrig& group = d.Group(g);
    Check(group.All().size() ==
          group.Preferences().size() + group.Measures().size() + group.Codes().size());
    group.FindEntryByCountry(sigla);
    group.AddDumpCountry(sigla);
    for (const TVaskDerFull* e : group.All()) {
      const TVaskDer& der = e->Der();
      Check(der.IsCurrent());
      der.GetCountries();
      der.HasNotasDerechos();
      der.HasNotasReduccion();
      der.GetClaveLiq(static_cast<std::uint8_t>(g), sigla.c_str());
      const int c = der.CompareDuty(der);
      Check(c == 0 || c == 2);
      Check(der.IsEqual(der));
      if (previous) {
        der.IsEqual(*previous);
        der.CompareDuty(*previous);
      }
      if (e->Final()) e->Final()->IsEqual(der);
      previous = &der;
    }
  }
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

  const std::string key = "0101210000 ";
  FuzzLookups lookups;
  lookups.canary[key] = key + fuzzing::TakeText(p, end);
  lookups.order = fuzzing::TakeText(p, end);
  lookups.dumps[key] = fuzzing::TakeText(p, end);
  const std::string countries = fuzzing::TakeText(p, end);
  std::string first_sigla = "US";
  for (std::size_t i = 0; i + 2 <= countries.size();) {
    const std::string sigla = countries.substr(i, 2);
    std::size_t stop = countries.find(';', i + 2);
    if (stop == std::string::npos) stop = countries.size();
    lookups.countries[sigla] = countries.substr(i + 2, stop - i - 2);
    if (i == 0) first_sigla = sigla;
    i = stop + 1;
  }
  lookups.units.AddStr(tariff_lines::UnitLine('K', "EUR/100 kg", "kilogramos"));
  lookups.levies.AddStr(tariff_lines::LevyLine('S', "AD S/Z", "azúcar"));
  lookups.levies.AddStr("Q\tAD Q\tcifras\t81");

  // The FILE-M record and a FILE-P record made of the country section.
  TOrderBlock block;
  DecodeOrderRecord(reinterpret_cast<const unsigned char*>(lookups.order.data()),
                    lookups.order.size(), block);
  Check(block.order[sizeof block.order - 1] == 0 && block.date7[sizeof block.date7 - 1] == 0);
  auto country = std::make_unique<unsigned char[]>(kCountryRecordSize);
  std::memset(country.get(), 0, kCountryRecordSize);
  std::memcpy(country.get(), countries.data(), std::min(countries.size(), kCountryRecordSize));
  ConvertCountryTexts(country.get());
  Check(CountryOriginCount(country.get()) >= 0 && CountryOriginCount(country.get()) <= 3);
  Check(CountryFieldText(country.get(), kCountryName).size() < kCountryName.length);

  // The duty record: key, REF, the rest, and the terminator the reader adds.
  const std::string record =
      key + std::string(3, '\0') + std::string(reinterpret_cast<const char*>(p), end - p);
  DutyDecoded decoded;
  try {
    decoded.Decode(record.c_str(), record.size(), 0, canary, canary ? 7 : 6, lookups);
  } catch (const foundation::Exception&) {
    for (int g = 0; g < kOriginGroupCount; ++g) Check(decoded.Group(g).All().empty());
    return 0;
  }
  Exercise(decoded, first_sigla);
  return 0;
}
