// The tables of the tariff database: for each, its index file, record
// length, sort sequence and keys, and the module it belongs to. This is the
// one definition that the database opening (its TDBSpec factories) and the data
// builder share, so a built directory always agrees with what the program
// expects.
//
// Key flags: bit 0 duplicates allowed, bit 1 compared through the "spanish"
// sort sequence. Every key part is text. Key numbers follow the order of the
// keys. Code keys are CodeKeyLen() bytes (11 at start-up).
#pragma once

#include <string_view>

namespace velor::tariff {

// In the order OpenTables opens them.
enum class TariffTable {
  kFileI,
  kFileS,
  kFileV,
  kFileSX,
  kFileN,
  kFileE,
  kFileH,
  kFileEA,
  kCFileN,
  kFileD,
  kCFileD,
  kFileP,
  kFileM,
  kFileNX,
};
inline constexpr int kTariffTableCount = 14;

// Which module a table belongs to; an absent module's tables are not opened.
enum class TableModule { kAlways, kCanary, kNotes };

inline constexpr int kKeyDuplicates = 1;
inline constexpr int kKeySpanish = 2;

inline constexpr const char* kSpanishSequence = "spanish";

// The data files that the module check names in its messages: the Canary
// tables and the explanatory-notes tables each share one.
inline constexpr const char* kCanaryDataFile = "CVELOR.DTF";
inline constexpr const char* kNotesDataFile = "NEX.DTF";
// The news file each shipment brings in the data folder.
inline constexpr const char* kNewsFile = "noticia.new";

struct TableKey {
  const char* name;  // "" for an unnamed key
  int flags;
  int offset;
  int length;
};

inline constexpr int kMaxTableKeys = 4;

struct TableDef {
  TariffTable table;
  const char* indexFile;  // "FILE-I.IDF"
  int recordLength;
  const char* sortSequence;  // kSpanishSequence or "" for none
  int keyCount;
  TableKey keys[kMaxTableKeys];
  TableModule module;
};

// The definition of a table under the present code-key length.
TableDef TableDefinition(TariffTable table);

// The length of key number `key` of `table` (0 for a key the table lacks).
int TableKeyLength(TariffTable table, int key);

// The table at position i (0 .. kTariffTableCount - 1) of the open order.
inline TariffTable TableAt(int i) {
  return static_cast<TariffTable>(i);
}

// "FILE-I" ...: the index file's name without ".IDF".
const char* TableName(TariffTable table);
// The table whose name TableName spells `name`; false (table untouched) when
// there is none.
bool TableFromName(std::string_view name, TariffTable& table);

}  // namespace velor::tariff
