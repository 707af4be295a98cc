// Command-line texts through the splitter and the updater's start: the split
// list is checked against what the splitter says it needs, then XUpdInit
// builds a state from it (phases stubbed, no window system) and the report
// and XUpdFree run over whatever it made. The run's root is a scratch
// folder, put first so that it wins over any "-root:" of the input, and the
// console is off the same way; the program at the end is never started.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "args.h"
#include "init.h"
#include "log.h"
#include "report.h"
#include "stub_phases.h"
#include "ui.h"

using namespace velor::updater;

namespace {

const std::string& ScratchRoot() {
  static const std::string root = [] {
    std::string pattern = "/tmp/fuzz_updater_args_XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
  }();
  return root;
}

void CheckSplit(const std::string& text, std::size_t capacity) {
  std::vector<char> buffer(capacity + 1, '\x7f');
  std::size_t needed = 0;
  int count = XArgSplit(text, &needed, capacity, capacity ? buffer.data() : nullptr);
  if (buffer[capacity] != '\x7f') std::abort();  // wrote past the capacity
  // What was written: `count` texts, each non-empty, then the closing one.
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t len = strnlen(buffer.data() + at, capacity - at);
    if (len == 0 || at + len >= capacity) std::abort();
    at += len + 1;
  }
  if (count > 0 && (at >= capacity || buffer[at] != '\0')) std::abort();
  if (needed < at + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    XLogInit();
    return true;
  }();
  (void)started;
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckSplit(text, size % 64);
  CheckSplit(text, kArgCapacity);

  std::vector<std::string> args{"-root:" + ScratchRoot(), "-console-"};
  for (std::string& a : ArgListItems(ArgSplitList(text))) args.push_back(std::move(a));
  ConsoleUi ui;
  StubPhases phases;
  InitSetup setup;
  setup.defaultUrl = "https://server.example/updater/";
  setup.ui = &ui;
  setup.phases = &phases;
  XUpdaterState* state = nullptr;
  int code = XUpdInit(&state, ArgsFromVector(args), setup);
  if (!state) std::abort();
  Report report = MakeReport(*state, code);
  if (report.text.size() >= kReportMax) std::abort();
  XUpdFree(state);
  return 0;
}
