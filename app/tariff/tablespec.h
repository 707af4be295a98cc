// The TDBSpec factories of the tariff tables: each builds the TDBSpec of its
// table from the one table definition (tariff/tables.h), so the program
// checks every file against the same rows the data builder writes.
#pragma once

#include <memory>

#include "dblayer/db.h"
#include "dblayer/dbspec.h"
#include "tariff/tables.h"

namespace velor::tariff {

// The TDBSpec of `table` under the present code-key length.
std::unique_ptr<dblayer::TDBSpec> MakeTableSpec(TariffTable table);

// dbFOpen of `file_name` in `directory` with the table's TDBSpec factory
// (read-only, exclusive). Missing directory or file: the fatal-error path;
// an index file unlike the TDBSpec: EDBError. The TDB belongs to the session.
dblayer::TDB* OpenTariffTable(const char* directory, const char* file_name, TariffTable table);

// Whether `db` is a table that is open now.
inline bool IsOpenTable(const dblayer::TDB* db) {
  return db != nullptr && db->IsOpen();
}

}  // namespace velor::tariff
