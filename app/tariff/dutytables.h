// The duty tables and the Canary mode of the duty model.
//
// Canary mode (off at start) chooses the duty column the duties are read
// from: 7 in Canary mode, 6 otherwise. It can be on only while the Canary
// tariff module is present (TAppVelorOptions).
#pragma once

#include <cstdint>

#include "dblayer/db.h"

namespace velor::tariff {

// Turns the mode on only when the Canary module is present; the column
// follows the mode.
void SetCanaryMode(bool on);
bool IsCanaryMode();
int DutyColumn();

// Opens FILE-D (`duty_name`) in `path` and, when the Canary module is
// present, CFILE-D (`canary_name`), and binds them for the duty records.
void OpenDutyTables(const char* path, const char* duty_name, const char* canary_name);

// The bound tables (nil before OpenDutyTables; CFILE-D also without the
// Canary module). They stay bound, closed, after the database is closed.
dblayer::TDB* DutyTable();
dblayer::TDB* CanaryDutyTable();
// Counts the bindings: a reader kept across calls is made again when it has
// changed, for a database opened again has new tables (possibly at the
// addresses of the old ones) and maybe other data.
std::uint64_t DutyTablesGeneration();

// Start-up state: mode off, column 6, no tables bound.
void ResetDutyState();

}  // namespace velor::tariff
