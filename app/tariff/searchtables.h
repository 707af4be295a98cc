// The word-search tables (FILE-S, FILE-V, FILE-SX) and the control records
// of FILE-V (layout in tariff/control.h).
#pragma once

#include <string>

#include "dblayer/db.h"

namespace velor::tariff {

// Binds the search tables. Nil `s` raises Exception "dbFindSetFile: dbS es
// nil", nil `v` "dbFindSetFile: dbV es nil"; `sx` is bound only when the
// explanatory-notes module is present (else the binding is nil).
void dbFindSetFile(dblayer::TDB* s, dblayer::TDB* v, dblayer::TDB* sx);
dblayer::TDB* WordIndexTable();       // FILE-S
dblayer::TDB* StopWordTable();        // FILE-V
dblayer::TDB* NotesWordIndexTable();  // FILE-SX
void ResetSearchTables();

// The installed update of the first FILE-V record whose key begins with
// "---A:"; "XX" and "Desconocida" when there is none or it has fewer than
// two "@". requires: FILE-V bound and open.
void GetInstalledUpdate(std::string& number, std::string& date);
// The value of the first FILE-V record whose key begins with "---C:@group@
// name@" (at most 64 characters, empty when it has none); false, value
// empty, when there is no such record. requires: FILE-V bound and open.
bool GetControlValue(int group, const char* name, std::string& value);

}  // namespace velor::tariff
