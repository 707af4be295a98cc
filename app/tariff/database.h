// Opening and closing the whole tariff database, the module check, the
// data-version check and the seven symbol lists.
//
//   OpenDatabase(dataDir);          // any exception: the program ends
//   CheckDataVersion("8.24");       // a newer data version only warns
//   ...
//   CloseDatabase();
#pragma once

#include <memory>
#include <string>

#include "dblayer/db.h"
#include "foundation/xstringlist.h"

namespace velor::tariff {

// The program's version, which the data version is compared with.
inline constexpr const char* kProgramVersion = "8.24";

// The symbol lists, named by the list they hold: OBS, RC, RA, AR, UN (from
// FILE-E) and AN (units), EX (levies) (from FILE-N).
enum class SymbolList { kOBS, kRC, kRA, kAR, kUN, kAN, kEX };
inline constexpr int kSymbolListCount = 7;
// "OBS" ... "EX".
const char* SymbolListName(SymbolList list);
// The loaded list, or nil before OpenDatabase and after CloseDatabase.
foundation::XStringList* GetSymbolList(SymbolList list);
// Installs `list` (nil: none) in place of the loaded one, for tests and
// tools that decode without a database.
void SetSymbolList(SymbolList which, std::unique_ptr<foundation::XStringList> list);

// Opens the whole database in `directory`: network mode off, the session,
// the directory normalised, Canary mode on, the module check, the tables,
// the installed update into the options, the seven lists. A missing
// directory or table file ends the program (exit code 2) through the
// fatal-error path; an index file unlike its TDBSpec raises EDBError.
void OpenDatabase(const char* directory);
// Closes every table of the session (the TDB objects stay, closed, so a
// record still bound to one fails with "Archivo no abierto") and frees the
// seven lists.
void CloseDatabase();

// Opens the tables in the program's order, binding each for its records:
// FILE-I; FILE-S, FILE-V, FILE-SX (notes module); FILE-N, FILE-E, FILE-H,
// FILE-EA, CFILE-N (Canary module); FILE-D, CFILE-D (Canary module);
// FILE-P; FILE-M; FILE-NX (notes module).
void OpenTables(const char* directory);

// The module check: each module one of whose files cannot be used is
// switched off, with a message naming each such file (none in report mode):
// an index file missing, or not a regular file, or one that does not open
// with its table's spec and its record file (the engine's refusal given);
// the module's record file when it is not there. A Canary module switched
// off also ends Canary mode.
void CheckModuleFiles(const char* directory);

// Compares the data version (control 1 "W" of FILE-V) with
// `program_version`; a data version the program does not cover shows the
// warning captioned "Atencion". Returns whether the program covers it.
bool CheckDataVersion(const char* program_version);

// The country (FILE-P) and order-number (FILE-M) tables of the last
// opening, for their record classes.
dblayer::TDB* CountryTable();
dblayer::TDB* OrderTable();

// Process-wide state back to start-up: code settings, options, Canary mode,
// every table binding, the symbol lists and the descriptions' ShowErrors
// default. For tests; closes nothing.
void ResetTariffState();

}  // namespace velor::tariff
