// The installation journal, "updater.jnl" in a target folder: what an
// installation is about to change there, so that a run killed half-way is
// put right by the next one.
//
// Format (text, one record a line, '\n' ends every line; paths relative to
// the folder, '/'-separated, each an entry name the installation accepts):
//
//   VELORJNL 1
//   M <n>             the folder itself was made by the installation, with
//                     the n - 1 folders that hold it (at most one, first)
//   D <folder>        a folder the installation creates (parents first)
//   F <0|1> <file>    a file it writes; 1 when the file existed before
//   END               the last line of the journal rewritten after the
//                     last file was renamed into place
//
// The journal is only ever replaced whole: written as "updater.jnl.updnew",
// flushed, renamed over "updater.jnl", the folder flushed; so a reader sees
// a whole journal or none. It is written before the installation makes any
// of its folders or files, and the first rename of a file follows it.
//
// While a file is in flight its new contents are "<file>.updnew" and its
// old ones "<file>.updold". Without END the installation is rolled back
// (old files put back, new ones and the created folders removed); with END
// it is finished (the old copies removed). Either way the journal goes,
// and a rollback also removes the folder itself and its parents that M
// names, when nothing else is in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velor::updater {

inline constexpr char kJournalName[] = "updater.jnl";
// The journal while it is written (a name no entry may have).
inline constexpr char kJournalTempName[] = "updater.jnl.updnew";
inline constexpr char kNewSuffix[] = ".updnew";
inline constexpr char kOldSuffix[] = ".updold";

struct JournalFile {
  std::string path;  // relative to the folder
  bool existed = false;
};

struct InstallJournal {
  int made = 0;  // M: the folder and its made parents, 0 when it existed
  std::vector<std::string> folders;
  std::vector<JournalFile> files;
  bool finished = false;  // END was read
};

std::string FormatJournal(const InstallJournal& journal);
// False for anything but the format above (a path the installation would
// refuse, a folder after a file, a record after END, a missing header).
bool ParseJournal(std::string_view text, InstallJournal* journal);

// Puts the journal into `folder` (ending in '/') as described above: 0 or a
// Windows number. `*placed` (when given) says whether the rename was made,
// that is whether the journal on disk is this one (also when the flush of
// the folder failed afterwards); the temporary file never stays.
int WriteJournal(const std::string& folder, const InstallJournal& journal, bool* placed = nullptr);

// Puts the folder back as it was before the journalled installation, from
// what lies on disk: every "<file>.updnew" goes, every "<file>.updold"
// returns over its file, a file that did not exist goes, the created
// folders go (when empty). Ends by removing the journal, then the folder
// itself and its parents that the journal says were made (when empty).
//
// Rollback and finish are clean-ups that may fail part-way (a file that
// cannot be removed or renamed just now): each failure is logged
// ("Error borrando archivo \"%s\". Codigo: %d.\r\n" or "Error renombrando
// archivo ...", level 4), and the journal stays, naming only the files
// that still have something left, so that the next run finishes the job;
// nothing of it is ever taken for another program's. Both return 0 when
// nothing is left, else the first failure's Windows number.
int RollBackJournal(const std::string& folder, const InstallJournal& journal);
// Finishes a marked installation: leftover new files renamed into place
// (none are left when `committed`: the run that renamed them all), the old
// copies removed, the journal removed.
int FinishJournal(const std::string& folder, const InstallJournal& journal, bool committed = false);

// What every run does first for each of its folders, and an installation
// again before it plans anything in one: removes a journal whose writing
// was cut before its rename; nothing more without a journal; else logs
// "Recuperando instalacion interrumpida en \"%s\".\r\n" (level 2) and rolls
// back or finishes. A journal that is not whole but was cut before any file
// could have been renamed (empty, or cut in its last line with no END begun
// and no old copy of a file it names on disk), as an updater that wrote it
// in place may leave it, is taken as an installation that changed nothing:
// what it names as staged and the folders it names go, and the journal.
// 0, or 13 for any other journal that does not parse (nothing is changed).
// `*leftover` (when given) receives the clean-up's outcome: 0 when the
// folder holds nothing of an earlier installation any more, else the first
// failure (the journal still names what is left).
int RecoverJournal(const std::string& folder, int* leftover = nullptr);

}  // namespace velor::updater
