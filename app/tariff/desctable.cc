/*
 * Keeps one shared pointer to the description table; the functions set, return or clear it and
 * never delete the table.
 */
#include "tariff/desctable.h"

#include "foundation/exceptions.h"

namespace velor::tariff {

namespace {
dblayer::TDB* g_text = nullptr;
}

void dbTextSetFile(dblayer::TDB* db) {
  if (!db) throw foundation::Exception("dbTextSetFile: db es nil");
  g_text = db;
}

dblayer::TDB* dbTextGetFile() {
  return g_text;
}

void ResetTextFile() {
  g_text = nullptr;
}

}  // namespace velor::tariff
