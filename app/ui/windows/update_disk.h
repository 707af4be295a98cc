// Finding an update disk among the mounted media and handing over to its
// setup program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velor::navi {

// Searches a folder tree for files whose names match a mask ("*" any run,
// "?" one byte, ASCII case ignored). No symbolic link is followed (a link is
// neither file nor folder), the search stays on the start folder's file
// system, visits each folder once, goes at most 64 levels deep and skips
// names beginning with "."; events are pumped at least every 50 ms.
class TActualizeFileFind {
 public:
  // `number` is kept for the callers' sake and never read.
  TActualizeFileFind(std::string mask, int number);
  // Empties the list and searches `start`: every match when `all`, else
  // the first only (files of a folder before its sub-folders, each in
  // bytewise name order).
  void Find(const std::string& start, bool all);
  const std::vector<std::string>& Results() const { return results_; }
  bool Found() const { return found_; }

 private:
  struct Walk;
  std::string mask_;
  int number_;
  std::vector<std::string> results_;  // full paths of the matches
  bool found_ = false;
};

// Whether `name` matches `mask` ignoring ASCII case.
bool MaskMatches(const std::string& mask, const std::string& name);

struct UpdateDisk {
  std::string root;  // ends in '/'
  std::string name;  // the setup program's name as it is on the disk
};

// The roots stand for drives A to Z in order (the first 26, mapped into the
// drive table); for each drive that answers and each pair of setup names,
// the first name found at the root as a regular file, and then a SETUP.INI
// anywhere on the drive, choose it.
std::optional<UpdateDisk> FindUpdateDisk(const std::vector<std::string>& roots);

struct DiskUpdateHooks {
  std::vector<std::string> roots;  // the media (MediaRoots())
  std::string program_dir;         // ProgramDir()
  std::string program_file;        // navi32's full path
  // The notice window shown while the setup starts, and released.
  std::function<void()> show_notice;
  std::function<void()> hide_notice;
  // The program's message loop ended (the setup program takes over).
  std::function<void()> end_program;
};

// The "&CD-ROM" command: an empty data folder means the program folder.
// False with the error box when no disk is found.
bool UpdateFromDisk(const std::string& data_folder, const std::string& title,
                    const DiskUpdateHooks& hooks);

// Starts the setup program (own session, no shell) behind the notice
// window: started, the program's loop ends; not started, the "ExecApp" box.
bool ExecSetup(const std::vector<std::string>& argv, const std::string& line,
               const DiskUpdateHooks& hooks);

}  // namespace velor::navi
