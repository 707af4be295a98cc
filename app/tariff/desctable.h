// The description table (FILE-I) binding that every description record reads.
#pragma once

#include "dblayer/db.h"

namespace velor::tariff {

// Binds the description table; nil raises Exception "dbTextSetFile: db es
// nil".
void dbTextSetFile(dblayer::TDB* db);
// The bound table, or nil.
dblayer::TDB* dbTextGetFile();
// Forgets the binding (start-up state).
void ResetTextFile();

}  // namespace velor::tariff
