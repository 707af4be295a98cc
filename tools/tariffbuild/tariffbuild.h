// The data builder: writes a tariff data directory (index and record files)
// from the table model of a readable source (tools/tariffsrc), through the
// engine's own create and insert calls.
//
// Files: every table gets its index file under the name the program opens
// (tariff/tables.h) and its own record file FILE-x.DTF, except that the two
// Canary tables share "CVELOR.DTF" and the two explanatory-notes tables
// share "NEX.DTF", the names the program's module check uses. Sharing is
// safe because the program never rebuilds an index.
//
// The builder refuses, never bends: a record over the engine's limit (after
// compression), a table the engine refuses, a duty text the duty library
// does not parse, or an LZW body that does not expand back to its source
// stops it with a BuildError naming the source place. It writes into a
// temporary directory beside the target and renames it into place only when
// everything is written and checked, so a failed build leaves no directory.
//
// Variants (for the program's error paths) are options of one run: omit
// index files or record files, change one key's flags, override or drop the
// data-version record, and plant faults in records (drop them, replace their
// bodies, damage their compressed bodies, add records) after the self-check.
#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "brix32.h"
#include "tariff/tables.h"
#include "tariffsrc/model.h"

namespace velor::tariffbuild {

using tariff::TariffTable;

class BuildError : public std::runtime_error {
 public:
  BuildError(std::string place, const std::string& message)
      : std::runtime_error(place.empty() ? message : place + ": " + message),
        place_(std::move(place)) {}
  const std::string& place() const { return place_; }

 private:
  std::string place_;
};

struct KeyFlagsChange {
  TariffTable table = TariffTable::kFileP;
  int key = 0;
  int flags = 0;
};

// A planted fault of a variant: applied to the model after the self-check,
// so records the builder would refuse can be written.
struct RecordFault {
  enum Kind {
    kDrop,       // every record of the table whose key is `key` is left out
    kBody,       // their bodies become `body` (bytes as stored, code page 850)
    kDamageLzw,  // their compressed bodies are written damaged
    kAdd,        // a record of head `key` (NUL-padded to the table's head) and
                 // body `body` is added; no record may have that key already
  };
  Kind kind = kDrop;
  TariffTable table = TariffTable::kFileD;
  std::string key;   // the key's bytes, without the padding of the head
  std::string body;  // kBody
};

struct Options {
  std::set<TariffTable> omitTables;     // their index files are not written
  std::set<std::string> omitDataFiles;  // record files ("FILE-H.DTF") removed at the end
  std::optional<KeyFlagsChange> keyFlags;
  std::optional<std::string> version;  // replaces the data version
  bool dropVersion = false;            // no data-version record at all
  std::vector<RecordFault> faults;     // in order
};

// Applies the planted faults to the model. Raises BuildError for a fault
// whose key no record of its table has (for an added record: one has, or
// the key is longer than the table's head).
void ApplyFaults(tariffsrc::TariffModel& model, const std::vector<RecordFault>& faults);

// The record file of a table ("FILE-I.DTF", "CVELOR.DTF", ...).
std::string DataFileName(TariffTable table);

// The engine's description of a table, as the program's spec factories give
// it: the table definition, page size 2048, the sort-sequence name (an empty
// text when none). `sort_name` points into static storage.
DbFileSpec FileSpec(TariffTable table);

// The stored bytes of every record of a table, in key order: head followed
// by the body, compressed with the test LZW encoder where the model says so.
// Raises BuildError for a record over the engine's limit.
std::vector<std::string> StoredRecords(const tariffsrc::TariffModel& model, TariffTable table);

// Applies the version options to the model's control records.
void ApplyVersionOptions(tariffsrc::TariffModel& model, const Options& options);

// Parses every duty record of the model with the duty library (raw records
// excepted), the Canary record after its main one with the Canary flag on, and expands every
// compressed body of the stored records back to its source. Raises
// BuildError naming the first record that fails.
void SelfCheck(const tariffsrc::TariffModel& model);

// Writes the directory `out` (replaced when it exists). Raises BuildError.
void BuildDirectory(const tariffsrc::TariffModel& model, const std::string& out,
                    const Options& options = {});

}  // namespace velor::tariffbuild
