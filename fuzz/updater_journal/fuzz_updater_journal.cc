// Journal bytes through the recovery that every run starts with, in a
// folder holding files, staged and old copies and a subfolder: a journal
// that parses formats back to itself, the recovery touches nothing outside
// the folder, and one that does not parse changes nothing at all.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "journal.h"

using namespace velor::updater;
namespace fs = std::filesystem;

namespace {

const std::string& Base() {
  static const std::string base = [] {
    std::string pattern = "/tmp/fuzz_updater_journal_XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::ofstream(pattern + "/outside.txt") << "sentinel";
    return pattern + "/";
  }();
  return base;
}

std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> t;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    t[it->path().string()] = it->is_directory() ? "<dir>" : s.str();
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  InstallJournal j;
  bool parses = ParseJournal(text, &j);
  if (parses) {
    InstallJournal again;
    if (FormatJournal(j) != text || !ParseJournal(FormatJournal(j), &again)) std::abort();
  }
  const std::string& base = Base();
  const std::string folder = base + "folder/";
  fs::create_directories(folder + "sub");
  for (const char* name : {"a", "a.updnew", "a.updold", "sub/b", "sub/b.updnew", "c.updold"})
    std::ofstream(folder + name) << name;
  std::ofstream(folder + kJournalName, std::ios::binary) << text;
  auto before = Tree(folder);
  int result = RecoverJournal(folder);
  if (result != 0 && (result != 13 || parses)) std::abort();
  if (result != 0 && Tree(folder) != before) std::abort();
  if (result == 0 && fs::exists(folder + kJournalName)) std::abort();
  auto outside = Tree(base);
  for (const auto& [path, bytes] : outside)
    if (path.rfind(folder, 0) != 0 && path != base + "folder" && path != base + "outside.txt") std::abort();
  if (outside[base + "outside.txt"] != "sentinel") std::abort();
  fs::remove_all(folder);
  return 0;
}
