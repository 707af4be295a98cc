// The builder's self-check: what the program will parse and expand, parsed
// and expanded here first, so a directory that reaches the disk reads back.
#include <map>
#include <memory>

#include "foundation/buffer.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffsrc/keys.h"
#include "vask32.h"

namespace velor::tariffbuild {

namespace {

// Parses the duty records with the duty library and expands the compressed bodies, throwing a
// BuildError that names the source place of the first record that fails. SelfCheck runs
// CheckDuties and then CheckCompressed, and neither changes the model. One ACode object serves all
// the duty parses, so the order of calls on it matters where a FILE-D record has a Canary partner.
struct ACodeDeleter {
  void operator()(ACode* ac) const { ACodeFree(ac); }
};

// The duty library reads a record followed by a NUL.
int ParseMain(ACode* ac, const std::string& record, bool canary) {
  std::string text = record;
  return ReadACode(text.c_str(), ac, canary ? 1 : 0, canary ? 7 : 6);
}

void CheckDuties(const tariffsrc::TariffModel& model) {
  using tariffsrc::Table;
  // Keyed by the whole CFILE-D head. The pointers lead into the model, which must stay unchanged
  // while the map is in use.
  std::map<std::string, const tariffsrc::Record*> canary;
  for (const tariffsrc::Record& r : model[Table::kCFileD]) canary[r.head] = &r;
  std::unique_ptr<ACode, ACodeDeleter> ac(ACodeAlloc(0));
  if (!ac) throw BuildError("", "the duty library has no memory");
  const std::size_t key_length = tariffsrc::kCodeKeyLength;
  for (const tariffsrc::Record& r : model[Table::kFileD]) {
    if (r.raw) continue;
    const std::string record = r.Plain();
    if (int code = ParseMain(ac.get(), record, false); code != 0)
      throw BuildError(
          r.place, "FILE-D duty text refused by the duty library (" + std::to_string(code) + ")");
    // A FILE-D head goes on after the code key, so it is cut to the key's length to match. Without
    // a partner, or with a raw one, the ordinary parse above is enough.
    auto c = canary.find(r.head.substr(0, key_length));
    if (c == canary.end() || c->second->raw) continue;
    // Must come directly before ReadACodeCAN, which works on the same object.
    if (int code = ParseMain(ac.get(), record, true); code != 0)
      throw BuildError(r.place,
                       "FILE-D duty text refused in Canary mode (" + std::to_string(code) + ")");
    std::string text = c->second->Plain();
    if (int code = ReadACodeCAN(text.c_str(), ac.get()); code != 0)
      throw BuildError(c->second->place, "CFILE-D duty text refused by the duty library (" +
                                             std::to_string(code) + ")");
  }
}

void CheckCompressed(const tariffsrc::TariffModel& model) {
  for (int t = 0; t < tariff::kTariffTableCount; ++t) {
    const TariffTable table = tariff::TableAt(t);
    const auto& records = model[table];
    std::vector<std::string> stored = StoredRecords(model, table);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const tariffsrc::Record& r = records[i];
      if (!r.lzw) continue;
      foundation::TBuffer buffer;
      const std::string packed = stored[i].substr(r.head.size());
      buffer.SetData(packed.data(), static_cast<std::uint32_t>(packed.size()));
      bool ok = false;
      try {
        ok = buffer.Expand();
      } catch (const std::exception& e) {
        throw BuildError(r.place, std::string("compressed body does not expand: ") + e.what());
      }
      std::string back(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
      // Expand may report false for an empty body, but the result must still equal the source.
      if ((!ok && !r.body.empty()) || back != r.body)
        throw BuildError(r.place, "compressed body does not expand back to its source");
    }
  }
}

}  // namespace

void SelfCheck(const tariffsrc::TariffModel& model) {
  CheckDuties(model);
  CheckCompressed(model);
}

}  // namespace velor::tariffbuild
