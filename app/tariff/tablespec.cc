/*
 * Turns a table definition into the TDBSpec that its index file is opened with.
 */
#include "tariff/tablespec.h"

namespace velor::tariff {

std::unique_ptr<dblayer::TDBSpec> MakeTableSpec(TariffTable table) {
  const TableDef def = TableDefinition(table);
  auto spec = std::make_unique<dblayer::TDBSpec>();
  spec->SetRecordLength(static_cast<std::uint16_t>(def.recordLength));
  spec->SetSortSequence(def.sortSequence);
  for (int k = 0; k < def.keyCount; ++k)
    spec->AddKey(def.keys[k].name, static_cast<std::uint16_t>(def.keys[k].flags),
                 static_cast<std::uint16_t>(def.keys[k].offset),
                 static_cast<std::uint8_t>(def.keys[k].length));
  return spec;
}

dblayer::TDB* OpenTariffTable(const char* directory, const char* file_name, TariffTable table) {
  // The factory captures the table by value, so it does not depend on this call's arguments, and
  // it reads the code-key length when it runs.
  return dblayer::dbFOpen(directory, file_name, [table] { return MakeTableSpec(table); });
}

}  // namespace velor::tariff
