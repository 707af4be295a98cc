/*
 * Turns an update request into an argument vector and, for setup programs, also into one line of
 * text for display. The updater's vector is made in two steps on the same object: BuildUpdaterArgs
 * empties and fills it, then AddNotifySwitch appends the last switch, so the calls must come in
 * that order. The two setup forms are built separately from one SetupRequest, so a change to one
 * has to be repeated in the other.
 */
#include "windows/update_command.h"

#include "tariff/control.h"
#include "winerror/winerror.h"

namespace velor::navi {
namespace {

constexpr std::size_t kMaxLockPath = 258;

// The bytes are read as unsigned: with a signed char, bytes from 0x80 up would compare below 0x20
// and accented names would be refused.
bool HasControlByte(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool FitsVersionEntry(const std::string& folder) {
  return folder.find_first_of("@\\") == std::string::npos && !HasControlByte(folder);
}

std::string Version(const std::string& text) {
  int major = 0, minor = 0;
  tariff::SplitVersion(text, major, minor);
  return std::to_string(major) + "|" + std::to_string(minor);
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The quotes go round the value and not the switch, so the data folder /a b/ gives -path"/a b/" in
// the line form.
std::string QuotedIfBlank(const std::string& s) {
  return s.find(' ') == std::string::npos ? s : Quoted(s);
}

}  // namespace

// Both versions reach the vector only as integers printed by Version, so they need no check for
// control bytes. On 87 argv is left empty.
std::uint32_t BuildUpdaterArgs(const std::string& program, const UpdaterRequest& request,
                               std::vector<std::string>* argv) {
  argv->clear();
  if (!FitsVersionEntry(request.program_dir) || !FitsVersionEntry(request.data_path) ||
      HasControlByte(request.url) || HasControlByte(request.identifier))
    return winerror::kInvalidParameter;
  *argv = {program,
           "-ui+",
           "-url:" + request.url,
           "-log:-1",
           "-ver:" + request.identifier + "@1|0|" + Version(request.app_version) + "|" +
               request.program_dir + "@1|1|" + Version(request.data_version) + "|" +
               request.data_path,
           "-deps:{1|0|X{1|1}}"};
  return 0;
}

std::uint32_t AddNotifySwitch(std::uint16_t port, const std::string& lock,
                              std::vector<std::string>* argv) {
  // A path of 258 bytes passes and one of 259 is refused, with argv unchanged.
  if (lock.size() > kMaxLockPath || HasControlByte(lock)) return winerror::kInvalidParameter;
  argv->push_back("-notif:" + std::to_string(port) + "|" + lock);
  return 0;
}

std::vector<std::string> BuildSetupArgs(const SetupRequest& r) {
  std::vector<std::string> argv = {r.root + r.name, "-drive" + r.root, "-path" + r.data_folder,
                                   "-fromVelor", "-exec" + r.program_file};
  if (!r.user.empty()) argv.push_back("-u" + r.user);
  return argv;
}

std::string SetupCommandLine(const SetupRequest& r) {
  std::string line = r.root + r.name + " -drive" + r.root + " -path" +
                     QuotedIfBlank(r.data_folder) + " -fromVelor -exec" +
                     QuotedIfBlank(r.program_file);
  if (!r.user.empty()) line += " " + Quoted("-u" + r.user);
  return line;
}

}  // namespace velor::navi
