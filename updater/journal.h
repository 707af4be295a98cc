// The installation journal, "updater.jnl" in a target folder: what an
// installation is about to change there, so that a run killed half-way is
// put right by the next one.
//
// Format (text, one record a line, '\n' ends every line; paths relative to
// the folder, '/'-separated, each an entry name the installation accepts):
//
//   VELORJNL 1
//   D <folder>        a folder the installation creates (parents first)
//   F <0|1> <file>    a file it writes; 1 when the file existed before
//   END               written after the last file was renamed into place
//
// While a file is in flight its new contents are "<file>.updnew" and its
// old ones "<file>.updold". Without END the installation is rolled back
// (old files put back, new ones and the created folders removed); with END
// it is finished (the old copies removed). Either way the journal goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velor::updater {

inline constexpr char kJournalName[] = "updater.jnl";
inline constexpr char kNewSuffix[] = ".updnew";
inline constexpr char kOldSuffix[] = ".updold";

struct JournalFile {
  std::string path;  // relative to the folder
  bool existed = false;
};

struct InstallJournal {
  std::vector<std::string> folders;
  std::vector<JournalFile> files;
  bool finished = false;  // END was read
};

std::string FormatJournal(const InstallJournal& journal);
// False for anything but the format above (a path the installation would
// refuse, a folder after a file, a record after END, a missing header).
bool ParseJournal(std::string_view text, InstallJournal* journal);

// Writes the journal into `folder` (ending in '/') and flushes it: 0 or a
// Windows number.
int WriteJournal(const std::string& folder, const InstallJournal& journal);
// Appends END and flushes: 0 or a Windows number.
int MarkJournal(const std::string& folder);

// Puts the folder back as it was before the journalled installation, from
// what lies on disk: every "<file>.updnew" goes, every "<file>.updold"
// returns over its file, a file that did not exist goes, the created
// folders go (when empty). Ends by removing the journal.
void RollBackJournal(const std::string& folder, const InstallJournal& journal);
// Finishes a marked installation: leftover new files renamed into place
// (none are left when `committed`: the run that renamed them all), the old
// copies removed, the journal removed.
void FinishJournal(const std::string& folder, const InstallJournal& journal, bool committed = false);

// What every run does first for each of its folders: nothing without a
// journal; else logs "Recuperando instalacion interrumpida en \"%s\".\r\n"
// (level 2) and rolls back or finishes. 0, or 13 for a journal that does
// not parse (nothing is changed).
int RecoverJournal(const std::string& folder);

}  // namespace velor::updater
