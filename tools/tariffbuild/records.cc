// Table files, engine specs and stored record bytes of a data directory.
#include <algorithm>
#include <cstring>

#include "lzwenc/lzwenc.h"
#include "tariffbuild/tariffbuild.h"

namespace velor::tariffbuild {

namespace {

// The control record that holds the data version (group 1, name "W").
constexpr std::string_view kVersionPrefix = "---C:@1@W@";
// FILE-V records: the 20-byte word key and the rest, padded to the table's
// record length.
constexpr std::size_t kControlKeyLength = 20;
constexpr std::size_t kControlRecordLength = 30;

}  // namespace

// Two pairs of tables share a record file each, so different tables can return the same name; the
// others get a file named after the table.
std::string DataFileName(TariffTable table) {
  switch (table) {
    case TariffTable::kCFileD:
    case TariffTable::kCFileN:
      return tariff::kCanaryDataFile;
    case TariffTable::kFileSX:
    case TariffTable::kFileNX:
      return tariff::kNotesDataFile;
    default:
      return std::string(tariff::TableName(table)) + ".DTF";
  }
}

// Translates the table definition into the engine's file description, with each key made of a
// single part.
DbFileSpec FileSpec(TariffTable table) {
  // Static because the spec keeps only a pointer to the name, which must stay valid after the
  // function returns.
  static const char kNoSequence[] = "";
  const tariff::TableDef def = tariff::TableDefinition(table);
  DbFileSpec spec;
  // Clears the key and part entries that the loop below does not fill.
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = static_cast<std::uint16_t>(def.recordLength);
  spec.key_count = static_cast<std::uint16_t>(def.keyCount);
  spec.page_size = 2048;
  spec.sort_name = *def.sortSequence ? tariff::kSpanishSequence : kNoSequence;
  for (int k = 0; k < def.keyCount; ++k) {
    DbKeyDescriptor& d = spec.keys[k];
    d.part_count = 1;
    d.flags = static_cast<std::int16_t>(def.keys[k].flags);
    d.parts[0].offset = static_cast<std::uint16_t>(def.keys[k].offset);
    d.parts[0].length = static_cast<std::uint8_t>(def.keys[k].length);
    d.parts[0].type = 0;
  }
  return spec;
}

// Produces the stored bytes in the model's record order. The head is left uncompressed and only
// the body is packed, so the keys can be read without decoding.
std::vector<std::string> StoredRecords(const tariffsrc::TariffModel& model, TariffTable table) {
  std::vector<std::string> out;
  const auto& records = model[table];
  out.reserve(records.size());
  for (const tariffsrc::Record& r : records) {
    std::string bytes = r.head;
    if (r.lzw) {
      std::vector<std::uint8_t> packed = lzwenc::Encode(r.body);
      bytes.append(packed.begin(), packed.end());
    } else {
      bytes += r.body;
    }
    // Measured after packing: a long body passes if its compressed form fits.
    if (bytes.size() > tariffsrc::kMaxRecordLength)
      throw BuildError(r.place, std::string(tariff::TableName(table)) + " record of " +
                                    std::to_string(bytes.size()) +
                                    " bytes over the engine's limit of " +
                                    std::to_string(tariffsrc::kMaxRecordLength));
    // The first key must lie wholly inside the record. With a key at offset 0 and length 20, a
    // 19-byte record is refused.
    if (bytes.size() < static_cast<std::size_t>(tariff::TableDefinition(table).keys[0].offset +
                                                tariff::TableDefinition(table).keys[0].length))
      throw BuildError(r.place,
                       std::string(tariff::TableName(table)) + " record shorter than its key");
    out.push_back(std::move(bytes));
  }
  return out;
}

// Replaces or removes the version record and keeps the model's version field in step. If both
// options are set, dropping wins.
void ApplyVersionOptions(tariffsrc::TariffModel& model, const Options& options) {
  if (!options.version && !options.dropVersion) return;
  auto& records = model[TariffTable::kFileV];
  std::string place;
  auto it = std::find_if(records.begin(), records.end(), [](const tariffsrc::Record& r) {
    return r.Plain().compare(0, kVersionPrefix.size(), kVersionPrefix) == 0;
  });
  if (it != records.end()) {
    // Copied before the erase destroys the record, so errors about the new record can still point
    // to the old one's source place.
    place = it->place;
    records.erase(it);
  }
  model.version.clear();
  if (options.dropVersion) return;
  std::string text = std::string(kVersionPrefix) + *options.version;
  // The prefix takes 10 bytes, so the head holds the first 10 bytes of the version and the body
  // the rest. A 12-byte version leaves 2 bytes plus 8 zeros in the body. Longer text is not cut at
  // 30.
  if (text.size() < kControlRecordLength) text.resize(kControlRecordLength, '\0');
  records.push_back({text.substr(0, kControlKeyLength), text.substr(kControlKeyLength), false,
                     place.empty() ? "version option" : place});
  // The new record was appended at the end; sorting by head moves it to its place, and records
  // with equal heads keep their order.
  std::stable_sort(
      records.begin(), records.end(),
      [](const tariffsrc::Record& a, const tariffsrc::Record& b) { return a.head < b.head; });
  model.version = *options.version;
}

namespace {

// Whether the head of a record of `table` holds `key`: the key's bytes, then
// only the padding (blanks or zeros) up to the end of the table's first key.
bool HeadHoldsKey(TariffTable table, const std::string& head, const std::string& key) {
  // A key longer than the head fails here as well. Key "AB" matches the head "AB  " but not "ABC
  // ", since what follows must be padding.
  if (head.compare(0, key.size(), key) != 0) return false;
  const auto& k = tariff::TableDefinition(table).keys[0];
  const std::size_t end = std::min(head.size(), static_cast<std::size_t>(k.offset + k.length));
  for (std::size_t i = key.size(); i < end; ++i)
    if (head[i] != ' ' && head[i] != '\0') return false;
  return true;
}

}  // namespace

// Faults act on the model one after another, so each sees the result of those before it: dropping
// a key and then adding it works, while adding it first is refused as a duplicate. An error leaves
// the earlier faults in place.
void ApplyFaults(tariffsrc::TariffModel& model, const std::vector<RecordFault>& faults) {
  for (const RecordFault& f : faults) {
    auto& records = model[f.table];
    const std::string place = std::string(tariff::TableName(f.table)) + ":" + f.key;
    const auto matches = [&](const tariffsrc::Record& r) { return HeadHoldsKey(f.table, r.head, f.key); };
    if (f.kind == RecordFault::kAdd) {
      const std::size_t head = tariffsrc::HeadLength(f.table);
      if (f.key.size() > head)
        throw BuildError(place, "key over the table's " + std::to_string(head) + " head bytes");
      if (std::any_of(records.begin(), records.end(), matches))
        throw BuildError(place, "a record has this key already");
      std::string padded = f.key;
      padded.resize(head, '\0');
      // Goes last in the table without a new sort, and is stored uncompressed.
      records.push_back({padded, f.body, false, "--add " + place});
      continue;
    }
    // A fault that matches nothing is an error, so a mistyped key cannot pass as a planted fault.
    if (std::none_of(records.begin(), records.end(), matches))
      throw BuildError(place, "no record has this key");
    switch (f.kind) {
      case RecordFault::kDrop:
        records.erase(std::remove_if(records.begin(), records.end(), matches), records.end());
        break;
      case RecordFault::kBody:
        for (auto& r : records)
          if (matches(r)) r.body = f.body;
        break;
      case RecordFault::kDamageLzw:
        for (auto& r : records) {
          if (!matches(r)) continue;
          if (!r.lzw) throw BuildError(place, "the record is not compressed");
          // The first codes kept, the rest past any code the dictionary holds.
          std::vector<std::uint8_t> packed = lzwenc::Encode(r.body);
          for (std::size_t i = 2; i < packed.size(); ++i) packed[i] = 0xFF;
          r.body.assign(packed.begin(), packed.end());
          // The body now holds packed bytes. Clearing the flag makes StoredRecords write them as
          // they are instead of compressing them again; it also means a second damage fault on
          // this record is refused.
          r.lzw = false;
        }
        break;
      // Handled before the switch, which this case only completes.
      case RecordFault::kAdd:
        break;
    }
  }
}

}  // namespace velor::tariffbuild
