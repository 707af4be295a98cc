// Installing one update archive (state->archiveFile, open) into the current
// component's folder, or the root folder without one.
//
// Order: list the archive and check every entry name, method and flag;
// make the target folder when it is missing (with its parents), check each
// target's folder path, plan its missing folders and open the existing
// targets without sharing (a busy one asks to retry); with "-backup" write
// the backup of the files about to be replaced; with cancelling disabled,
// write the journal, make the planned folders, stage every entry as
// "<name>.updnew" beside its target, decrypted, inflated, CRC-checked and
// flushed; then rename each over its target,
// keeping the old file as "<name>.updold" until the last rename. The
// journal (journal.h) records the plan, the new folders included, before
// any of them is made, so that a failure anywhere, in this run or a killed
// one, leaves the folder as it was, or fully updated. A missing target
// folder is made under a temporary name with its journal inside, then
// renamed into place; it goes again, with its parents that the run made
// and its backup, when the installation fails or is cut. A rollback
// removes only what this run made: a staging name that is taken (a file,
// or a folder in the place of a new component folder's temporary one that
// this updater did not make) stops the run (80) before anything changes.
// A clean-up that could not be done yet is left named by the folder's
// journal, and done before anything else is planned there. Entries named
// as what the updater keeps in the folder (backups, log, error files) are
// refused. Another updater working in the folder stops it with 32.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state.h"

namespace velor::updater {

// -200 when everything was installed, else the first failure: 1223
// cancelled, a Windows number, or a zip code (-1, -103 a bad archive or
// entry, -105 bad entry data).
int XUpdInstall(XUpdaterState* state);

// Creates every missing folder of `path` (absolute, '/'-separated), parents
// first, each logged "Creando carpeta"; the ones made are added to
// `created` (when given). 0, 161 when a part of the path is not a folder,
// or the failure.
int XCreateFolderPath(const std::string& path, std::vector<std::string>* created = nullptr);

// The backup archive's name in the folder of `component` (none: a "-file:"
// installation into the root folder): "<app>_<module>_<version>_<update>.zip"
// or "bckupd.zip". It is written under BackupTempName and renamed once
// whole.
std::string BackupName(const XComponent* component);
// Whether `name` is a backup of `c` by the name its folder keeps them
// under: "<app>_<module>_<digits>_<digits>.zip" (any version).
bool IsBackupOf(const XComponent& c, std::string_view name);
// The temporary name a backup (or the copy of the old one) is written under
// in `folder` (ending in '/'): "." + `name` + ".updtmp", hidden and with the
// updater's mark, so that the clean-up of a cut run's temporary never meets a
// user's own "bckupd.zip.tmp".
std::string BackupTempName(const std::string& folder, const std::string& name);
// A "-file:" installation with a backup first copies the root folder's
// "bckupd.zip" over this one, in the same way (temporary name, rename).
inline constexpr char kBackupCopyName[] = "bckupd.bak";
inline constexpr char kRootBackupName[] = "bckupd.zip";

// What every run does before anything else, in the root folder and in each
// component's folder: takes the folder from other updaters (state->
// folderLocks), removes the backups a killed run was still writing, puts
// right an installation it left (RecoverJournal), and removes a component
// folder it had half made. 0; 32 when another updater holds one of the
// folders (nothing of it is touched); or 13 for a journal that cannot be
// read as one (the run stops).
int XUpdRecover(XUpdaterState* state);

// For tests that stop a run half-way: called before each rename of the
// commit with the file's index, and with -1 once the journal is marked.
// Null (the default) calls nothing.
using InstallCommitHook = void (*)(int index);
void SetInstallCommitHook(InstallCommitHook hook);
// For tests: while set, the list of the archive's entries cannot be
// allocated, as without memory.
void SetInstallAllocationFails(bool fails);

}  // namespace velor::updater
