/*
 * Turns the process's command line into a list whose entry 0 is the program path, then searches
 * that list by prefix. The shared instance is built on first use, belongs to the application root,
 * and clears its global pointer when destroyed.
 */
#include "foundation/programargs.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "path/path.h"

namespace velor::foundation {

namespace {

TProgramArgs* g_programArgs = nullptr;

// The arguments after the program name, read back from the kernel's copy of
// the command line (NUL-terminated entries, empty ones included).
std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Empty arguments survive: "prog\0-a\0\0" gives "prog", "-a" and "". The final NUL adds no
  // entry, because start then equals the size.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace

std::string RunningProgramPath() {
  return path::ProgramPath();
}

TProgramArgs::TProgramArgs(TComponent* owner) : TProgramArgs(owner, ProcessArguments()) {}

TProgramArgs::TProgramArgs(TComponent* owner, std::span<const std::string> arguments)
    : TComponent(owner), list_(std::make_unique<XStringList>()) {
  list_->AddStr(RunningProgramPath());
  for (const std::string& arg : arguments) list_->AddStr(arg);
}

TProgramArgs::~TProgramArgs() {
  // A later ProgramArgs() call then builds a new list instead of returning a freed one.
  if (g_programArgs == this) g_programArgs = nullptr;
}

const char* TProgramArgs::FindOption(const char* prefix, std::int32_t& index) const {
  for (std::int32_t i = 1; i < list_->Count(); ++i) {
    const TString& entry = list_->GetItem(i);
    std::int32_t n;
    if (entry.StartsWith(prefix, n)) {
      index = i;
      // The null check keeps null free to mean "not found".
      return entry.Data() ? entry.Data() + n : "";
    }
  }
  index = -1;
  return nullptr;
}

const char* TProgramArgs::FindOptionStr(std::string_view prefix) const {
  // The copy supplies the terminating NUL; the result points into the list entry, not into this
  // local.
  std::string text(prefix);
  std::int32_t index;
  return FindOption(text.c_str(), index);
}

TProgramArgs& ProgramArgs() {
  if (g_programArgs == nullptr) g_programArgs = new TProgramArgs(&ApplicationRoot());
  return *g_programArgs;
}

}  // namespace velor::foundation
