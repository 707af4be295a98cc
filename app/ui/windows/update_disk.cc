/*
 * Looks through the mounted media for a setup program accompanied by a marker file, then starts
 * that program and lets this one end. UpdateFromDisk drives the whole: FindUpdateDisk picks the
 * root and name, using TActualizeFileFind for the marker, and ExecSetup starts the result. The
 * tree search recurses through Walk, which writes its matches straight into the finder that
 * created it. GUI events are pumped during the search, so event handlers can run before it
 * returns.
 */
#include "windows/update_disk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "codepage/codepage.h"
#include "foundation/msgdlg.h"
#include "foundation/routines.h"
#include "foundation/xinifile.h"
#include "path/path.h"
#include "spawn/spawn.h"
#include "ui/dialogs.h"
#include "ui/platform.h"
#include "ui/xwutil.h"
#include "windows/update_command.h"

namespace velor::navi {
namespace {

constexpr int kMaxDepth = 64;
constexpr auto kPumpPeriod = std::chrono::milliseconds(50);

// The setup names of a disk, tried pair by pair, first name first.
constexpr const char* kSetupPairs[][2] = {{"SETUP.EXE", "ESETUP.EXE"},
                                          {"SETUP16.EXE", "ESETUP16.EXE"}};
constexpr const char* kMarker = "SETUP.INI";

// Bytes outside A to Z pass unchanged, so accented letters must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Match(const char* m, const char* n) {
  // Iterative glob with one backtrack point: linear in practice, never
  // exponential.
  const char* star = nullptr;
  // Where in the name the text after the last star is being tried. With *.ini and a.b.ini the dot
  // first matches at index 1, then i fails against b, and the start moves on until the dot at
  // index 3 matches.
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && Lower(*m) == Lower(*n))) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  // The name is used up here, so the mask matches only if nothing but stars was left of it.
  return *m == '\0';
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

bool MaskMatches(const std::string& mask, const std::string& name) {
  return Match(mask.c_str(), name.c_str());
}

struct TActualizeFileFind::Walk {
  TActualizeFileFind& find;
  bool all;
  dev_t device;
  // Device and inode of the folders entered, the start folder included, so that one reached again
  // by another path is passed over.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::chrono::steady_clock::time_point last_pump = std::chrono::steady_clock::now();

  // The clock is read again after the pump, so that time spent in event handlers does not count
  // toward the next 50 ms.
  void Visit() {
    auto now = std::chrono::steady_clock::now();
    if (now - last_pump >= kPumpPeriod) {
      ui::Platform().ProcessMessages();
      last_pump = std::chrono::steady_clock::now();
    }
  }

  // True when the search is over (something found and not all).
  bool Folder(const std::string& folder, int depth) {
    // The names are read in full and the handle is closed before any descent, so the walk holds
    // one directory open at a time whatever the depth. A folder that cannot be opened counts as
    // empty and the search goes on.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
      }
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> subfolders;
    for (const std::string& name : names) {
      Visit();
      struct stat st {};
      std::string path = folder + name;
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (name[0] != '.' && st.st_dev == device) subfolders.push_back(name);
        continue;
      }
      if (!S_ISREG(st.st_mode) || !MaskMatches(find.mask_, name)) continue;
      find.results_.push_back(path);
      find.found_ = true;
      if (!all) return true;
    }
    // The start folder has depth 0. The files of a folder at depth 64 have been tested by now, but
    // its sub-folders are not entered.
    if (depth >= kMaxDepth) return false;
    for (const std::string& name : subfolders) {
      std::string path = folder + name + "/";
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) continue;
      if (Folder(path, depth + 1)) return true;
    }
    return false;
  }
};

TActualizeFileFind::TActualizeFileFind(std::string mask, int number)
    : mask_(std::move(mask)), number_(number) {}

void TActualizeFileFind::Find(const std::string& start, bool all) {
  results_.clear();
  found_ = false;
  std::string folder = WithSlash(start);
  struct stat st {};
  // A start that is missing or no folder leaves the list empty and Found() false; no error is
  // reported.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  Walk walk{*this, all, st.st_dev, {{st.st_dev, st.st_ino}}};
  walk.Folder(folder, 0);
}

std::optional<UpdateDisk> FindUpdateDisk(const std::vector<std::string>& roots) {
  foundation::ClearDriveFolders();
  for (std::size_t i = 0; i < roots.size() && i < 26; ++i)
    foundation::SetDriveFolder(static_cast<char>('A' + i), roots[i]);
  for (std::size_t i = 0; i < roots.size() && i < 26; ++i) {
    if (!foundation::DriveExists(static_cast<char>('A' + i))) continue;
    std::string root = WithSlash(roots[i]);
    // Both pairs are tried on one drive before the next drive, so a complete SETUP16.EXE disk in
    // the first root wins over a SETUP.EXE disk in the second.
    for (const auto& pair : kSetupPairs) {
      std::string name;
      for (const char* candidate : pair) {
        path::Resolved r = path::ResolveCase(root + candidate);
        struct stat st {};
        if ((r.match == path::Match::kExact || r.match == path::Match::kCaseBlind) &&
            ::lstat(r.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
          // Keeps the spelling found on the disk: a file setup.exe must be started under that name
          // where the file system tells case apart.
          name = r.path.substr(r.path.rfind('/') + 1);
          break;
        }
      }
      if (name.empty()) continue;
      TActualizeFileFind find(kMarker, 0);
      find.Find(root, false);
      // Without the marker the loop goes on to the second pair on the same drive.
      if (find.Found()) return UpdateDisk{root, name};
    }
  }
  return std::nullopt;
}

// An empty hook is skipped, since calling an empty std::function throws. The notice is hidden
// before the outcome is looked at, so it is gone in both cases. The line serves the error box
// only; what runs is argv.
bool ExecSetup(const std::vector<std::string>& argv, const std::string& line,
               const DiskUpdateHooks& hooks) {
  if (hooks.show_notice) hooks.show_notice();
  spawn::Child child;
  std::uint32_t err = spawn::Start(argv, "", spawn::Mode::kDetached, &child);
  if (hooks.hide_notice) hooks.hide_notice();
  if (err == 0) {
    if (hooks.end_program) hooks.end_program();
    return true;
  }
  foundation::ErrorBox("ExecApp", ("Error ejecutando " + line).c_str());
  return false;
}

bool UpdateFromDisk(const std::string& data_folder, const std::string& title,
                    const DiskUpdateHooks& hooks) {
  (void)title;  // the application title stands in for an empty one; unused
  std::string data = WithSlash(data_folder.empty() ? hooks.program_dir : data_folder);
  std::optional<UpdateDisk> disk = FindUpdateDisk(hooks.roots);
  if (!disk) {
    CenteredMessageBox(
        codepage::Ansi("No se detectó ningún disco con archivos de actualización en ninguna "
                       "unidad."),
        codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  SetupRequest request{disk->root, disk->name, data, hooks.program_file,
                       foundation::GetCurrentUser()};
  // The result is dropped: true from here means that a disk was found, even when the setup program
  // did not start and ExecSetup showed its box.
  ExecSetup(BuildSetupArgs(request), SetupCommandLine(request), hooks);
  return true;
}

}  // namespace velor::navi
