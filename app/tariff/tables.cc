/*
 * Holds the fixed layout of the tariff tables and maps between enumeration values, names and
 * positions. TableDefinition builds its row anew on each call from the present code-key length;
 * TableKeyLength reads one key out of that row. TableFromName has no list of its own: it searches
 * the names that TableName gives over the open order.
 */
#include "tariff/tables.h"

#include "tariff/codekey.h"

namespace velor::tariff {

TableDef TableDefinition(TariffTable table) {
  // Read on each call, so the CODE length and the REF offset right after it follow the current
  // setting. With the start-up length of 11, FILE-I has records of 14 bytes, with CODE in bytes 0
  // to 10 and REF in bytes 11 to 13.
  const int k = CodeKeyLen();
  const char* none = "";
  const char* sp = kSpanishSequence;
  using M = TableModule;
  switch (table) {
    case TariffTable::kFileI:
      return {table,     "FILE-I.IDF", k + 3, none, 2, {{"CODE", 0, 0, k}, {"REF", 0, k, 3}},
              M::kAlways};
    case TariffTable::kFileS:
      return {table, "FILE-S.IDF", 12, sp, 1, {{"WORD", 3, 0, 12}}, M::kAlways};
    case TariffTable::kFileV:
      return {table, "FILE-V.IDF", 30, sp, 1, {{"WORD", 2, 0, 20}}, M::kAlways};
    case TariffTable::kFileSX:
      return {table, "FILE-SX.IDF", 12, sp, 1, {{"WORD", 3, 0, 12}}, M::kNotes};
    case TariffTable::kFileN:
      return {table, "FILE-N.IDF", 50, none, 1, {{"NOTA", 0, 0, 5}}, M::kAlways};
    case TariffTable::kFileE:
      return {table, "FILE-E.IDF", 30, none, 1, {{"", 1, 0, 12}}, M::kAlways};
    case TariffTable::kFileH:
      return {table, "FILE-H.IDF", 24, none, 1, {{"", 1, 0, 16}}, M::kAlways};
    case TariffTable::kFileEA:
      return {table, "FILE-EA.IDF", 6, none, 1, {{"", 1, 0, 6}}, M::kAlways};
    case TariffTable::kCFileN:
      return {table, "CFILE-N.IDF", 50, none, 1, {{"", 0, 0, 5}}, M::kCanary};
    case TariffTable::kFileD:
      return {table, "FILE-D.IDF", 30, none, 2, {{"CODE", 0, 0, k}, {"REF", 0, k, 3}}, M::kAlways};
    case TariffTable::kCFileD:
      return {table, "CFILE-D.IDF", 30, none, 1, {{"CODE", 0, 0, k}}, M::kCanary};
    case TariffTable::kFileP:
      return {table,
              "FILE-P.IDF",
              148,
              sp,
              4,
              {{"ORIG", 3, 0, 1}, {"SIGLA", 3, 6, 2}, {"CODE", 0, 9, 3}, {"NAME", 2, 13, 64}},
              M::kAlways};
    case TariffTable::kFileM:
      return {table, "FILE-M.IDF", 10, none, 1, {{"", 1, 3, 7}}, M::kAlways};
    case TariffTable::kFileNX:
      return {table, "FILE-NX.IDF", 50, none, 1, {{"", 0, 0, 5}}, M::kNotes};
  }
  // Reached only by a value outside the enumeration; with no keys, it makes TableKeyLength return
  // 0.
  return {table, "", 0, none, 0, {}, M::kAlways};
}

int TableKeyLength(TariffTable table, int key) {
  const TableDef def = TableDefinition(table);
  // Both bounds are tested before the array is read, so a negative or too large key number gives
  // 0.
  return key >= 0 && key < def.keyCount ? def.keys[key].length : 0;
}

const char* TableName(TariffTable table) {
  switch (table) {
    case TariffTable::kFileI:
      return "FILE-I";
    case TariffTable::kFileS:
      return "FILE-S";
    case TariffTable::kFileV:
      return "FILE-V";
    case TariffTable::kFileSX:
      return "FILE-SX";
    case TariffTable::kFileN:
      return "FILE-N";
    case TariffTable::kFileE:
      return "FILE-E";
    case TariffTable::kFileH:
      return "FILE-H";
    case TariffTable::kFileEA:
      return "FILE-EA";
    case TariffTable::kCFileN:
      return "CFILE-N";
    case TariffTable::kFileD:
      return "FILE-D";
    case TariffTable::kCFileD:
      return "CFILE-D";
    case TariffTable::kFileP:
      return "FILE-P";
    case TariffTable::kFileM:
      return "FILE-M";
    case TariffTable::kFileNX:
      return "FILE-NX";
  }
  return "";
}

bool TableFromName(std::string_view name, TariffTable& table) {
  // The match is exact and respects case, and the index file's ".IDF" must not be part of the
  // name.
  for (int i = 0; i < kTariffTableCount; ++i)
    if (name == TableName(TableAt(i))) {
      table = TableAt(i);
      return true;
    }
  return false;
}

}  // namespace velor::tariff
