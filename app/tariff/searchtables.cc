/*
 * Holds the table pointers the word search works on and reads control records from g_v. The
 * pointers are borrowed: nothing here opens, closes or frees a table, and the getters return nil
 * until dbFindSetFile has run. Both control readers go through ReadFirstControl, which moves the
 * position of g_v, the table that also serves the stop-word lookup.
 */
#include "tariff/searchtables.h"

#include "dblayer/record.h"
#include "foundation/exceptions.h"
#include "tariff/control.h"
#include "tariff/options.h"

namespace velor::tariff {

namespace {

dblayer::TDB* g_s = nullptr;
dblayer::TDB* g_v = nullptr;
dblayer::TDB* g_sx = nullptr;

// Reads the first FILE-V record whose key begins with `prefix` into
// `record`; false when there is none.
bool ReadFirstControl(dblayer::TDBVarRecord& record, const std::string& prefix) {
  if (!g_v) throw foundation::Exception("dbFindSetFile: dbV es nil");
  record.SetDB(g_v);
  g_v->SelectKey(0);
  g_v->SetKeyStr(prefix);
  return record.ReadRecord(dblayer::kModePrefix);
}

const char* Bytes(const dblayer::TDBVarRecord& record) {
  return reinterpret_cast<const char*>(record.Data());
}

}  // namespace

void dbFindSetFile(dblayer::TDB* s, dblayer::TDB* v, dblayer::TDB* sx) {
  // Both checks come before the first assignment, so a call that raises leaves the earlier binding
  // whole.
  if (!s) throw foundation::Exception("dbFindSetFile: dbS es nil");
  if (!v) throw foundation::Exception("dbFindSetFile: dbV es nil");
  g_s = s;
  g_v = v;
  g_sx = AppVelorOptions().NotesModule ? sx : nullptr;
}

dblayer::TDB* WordIndexTable() {
  return g_s;
}
dblayer::TDB* StopWordTable() {
  return g_v;
}
dblayer::TDB* NotesWordIndexTable() {
  return g_sx;
}

void ResetSearchTables() {
  g_s = g_v = g_sx = nullptr;
}

void GetInstalledUpdate(std::string& number, std::string& date) {
  // Set before the read so that they stand when no record is found.
  number = "XX";
  date = "Desconocida";
  dblayer::TDBVarRecord record;
  if (ReadFirstControl(record, kInstalledUpdatePrefix))
    ParseInstalledUpdate(Bytes(record), record.LastLength(), number, date);
}

bool GetControlValue(int group, const char* name, std::string& value) {
  value.clear();
  dblayer::TDBVarRecord record;
  // The value is already cleared here, so a missing record cannot leave the caller's old text.
  if (!ReadFirstControl(record, ControlKey(group, name))) return false;
  ParseControlValue(Bytes(record), record.LastLength(), value);
  return true;
}

}  // namespace velor::tariff
