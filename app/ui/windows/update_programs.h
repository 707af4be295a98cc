// The helper programs navi32 starts, always by absolute path from its own
// folder (never from the current folder, where a planted program would run),
// and the places the web update keeps its files.
#pragma once

#include <cstdint>
#include <string>

namespace velor::navi {

enum class Helper {
  kUpdater,      // the online updater
  kUpdaterCopy,  // the copy that runs, so the updater can replace itself
  kNotifier,     // bellman, the news notifier
};

// "updater", "updtmp", "bellman".
const char* HelperName(Helper helper);
// `program_dir` (ending in '/') joined with the helper's name.
std::string HelperPath(const std::string& program_dir, Helper helper);
// Whether the helper is a regular file in `program_dir`.
bool HelperExists(const std::string& program_dir, Helper helper);

// The lock file's name, "upd<pid>.lck" with this process's id.
std::string LockFileName();

// A folder only this user can reach, for the lock file and a copy of the
// updater that the program folder cannot take: $XDG_RUNTIME_DIR/navi32
// (made 0700, refused unless it is this user's own folder and no link),
// else a folder made by mkdtemp under $TMPDIR or /tmp, kept for the next
// call until RemovePrivateFolder or the exit removes it. 0, or the Windows
// number of the failure. Ends in '/'.
std::uint32_t PrivateFolder(std::string* folder);

// Removes the folder PrivateFolder made under the temporary folder, with the
// lock file and the updater copy in it; one that holds anything else (a log
// the copy wrote beside itself) is kept. The runtime folder, which other
// instances may share, is left. The exit does the same, so that the folder
// also goes when the program ends on the updater's quit request, taking the
// lock file with it as the program goes.
void RemovePrivateFolder();

// Copies the updater of `program_dir` to its copy's name: written under a
// temporary name, made 0755 and renamed over an old copy, in the program
// folder, or in PrivateFolder when the program folder takes no new file.
// 0 and *copy the copy's path, or the Windows number of the failure
// (nothing is left behind).
std::uint32_t CopyUpdater(const std::string& program_dir, std::string* copy);

}  // namespace velor::navi
