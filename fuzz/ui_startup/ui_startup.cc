// The start-up's readers on arbitrary input. The bytes up to the first 0xFF
// are the command line (arguments split at NUL bytes), run through the
// start-up switches; the rest is a NAVI.INI read as the main window reads
// its settings and search history, and as the data folder is found.
// Checked: what is left is the input less the entries handled, in order; a
// searched argument never holds '-' or '/'; the history holds at most 20
// non-empty entries; the data folder ends in '/'.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/programargs.h"
#include "foundation/xinifile.h"
#include "ui/controls/combo_edit.h"
#include "windows/main_window.h"
#include "windows/startup.h"

namespace {

using velor::foundation::TProgramArgs;
using velor::navi::StartupActions;

class CheckingActions : public StartupActions {
 public:
  void ShowTexts() override {}
  void ShowDuties() override {}
  void SetCanaryMode(bool) override {}
  void RefreshArchivoMenu() override {}
  void SearchFor(const std::string& text) override {
    if (text.find_first_of("-/") != std::string::npos) std::abort();
    ++searches;
  }
  bool WarnUnsupportedOS() override { return false; }
  int searches = 0;
};

void RunSwitches(const std::string& line) {
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\0') {
      args.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  velor::navi::ResetStartup();
  TProgramArgs a(nullptr, args);
  CheckingActions actions;
  velor::navi::RunStartupSwitches(a, actions);
  if (actions.searches > 1) std::abort();
  // What is left is the input less at most one entry per switch and one
  // searched argument, in its order.
  const std::int32_t removed = static_cast<std::int32_t>(args.size()) + 1 - a.Count();
  if (removed < 0 || removed > 7) std::abort();
  std::size_t next = 0;
  for (std::int32_t i = 1; i < a.Count(); ++i) {
    while (next < args.size() && args[next] != a.Get(i).Str()) ++next;
    if (next == args.size()) std::abort();
    ++next;
  }
}

class NoHost : public velor::navi::MainFormHost {};

void ReadIni(const std::string& bytes) {
  static const std::string path = "/tmp/ui_startup_fuzz_" + std::to_string(getpid()) + ".ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  velor::foundation::SetIniFileName(path);
  velor::navi::ScriptedComboEditPrompt prompt;
  NoHost host;
  velor::navi::MainWindow main(prompt, host);
  main.ReadSettings();
  std::vector<std::string> history = main.History();
  if (history.size() > static_cast<std::size_t>(velor::navi::kMaxSearchHistory)) std::abort();
  for (const std::string& h : history) {
    if (h.empty()) std::abort();
  }
  std::string folder = velor::navi::DataFolder();
  if (folder.empty() || folder.back() != '/') std::abort();
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\xFF');
  RunSwitches(input.substr(0, cut));
  ReadIni(cut == std::string::npos ? std::string() : input.substr(cut + 1));
  return 0;
}
