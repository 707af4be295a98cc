// The command lines of the two update roads, built as argument vectors for a
// start without a shell, with the classic one-line form beside each for the
// log and the boxes.
//
// The updater gets, in this order (its splitter would give these same
// texts from the quoted line; the quotes only ever grouped one entry):
//   <program> -ui+ -url:<UpdateUrl> -log:-1
//   -ver:<id>@1|0|<app major>|<app minor>|<program folder>@1|1|<data major>|<data minor>|<DataPath>
//   -deps:{1|0|X{1|1}} -notif:<port>|<lock file>
// Component 1|0 is the program (in the program folder; X: navi32 must quit
// before it is installed), 1|1 the data, a child of the program. The line
// form quotes the -url:, -ver: and -deps: entries.
//
// An update disk's setup program gets
//   <root><name> -drive<root> -path<data folder> -fromVelor -exec<program file> [-u<user>]
// with folders ending in '/'; the line form quotes a folder or program file
// that holds a blank, and the whole -u switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::navi {

// What the updater is told about this installation.
struct UpdaterRequest {
  std::string url;           // UpdateUrl
  std::string identifier;    // the run's identifier (navi32: empty)
  std::string app_version;   // "8.24"
  std::string data_version;  // the installed data update
  std::string program_dir;   // ends in '/'
  std::string data_path;     // DataPath, ends in '/'
};

// The updater's vector up to -deps: with `program` as argv[0]: 0, or 87 when
// the program folder or the data folder holds "@" (it would end the -ver:
// entry), "\" (the updater reads it as a separator) or a control byte.
std::uint32_t BuildUpdaterArgs(const std::string& program, const UpdaterRequest& request,
                               std::vector<std::string>* argv);

// Appends "-notif:<port>|<lock>": 0, or 87 when the lock path is longer than
// the updater's 258 bytes or holds a control byte.
std::uint32_t AddNotifySwitch(std::uint16_t port, const std::string& lock,
                              std::vector<std::string>* argv);

// What a setup program of an update disk is handed.
struct SetupRequest {
  std::string root;          // the disk's root, ends in '/'
  std::string name;          // the setup program at the root
  std::string data_folder;   // ends in '/'
  std::string program_file;  // navi32's full path
  std::string user;          // the current user, empty when none
};

std::vector<std::string> BuildSetupArgs(const SetupRequest& request);
std::string SetupCommandLine(const SetupRequest& request);

}  // namespace velor::navi
