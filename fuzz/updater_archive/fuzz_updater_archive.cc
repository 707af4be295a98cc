// Archive bytes installed into a fresh folder, as a downloaded update would
// be: whatever the entries say, nothing outside that folder changes (a
// sibling file and the parent's listing stay as they were), and an
// installation that fails leaves the folder as it found it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "install.h"
#include "log.h"
#include "state.h"

using namespace velor::updater;
namespace fs = std::filesystem;

namespace {

const std::string& Base() {
  static const std::string base = [] {
    std::string pattern = "/tmp/fuzz_updater_archive_XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::ofstream(pattern + "/outside.txt") << "sentinel";
    // A bomb's output ends at this size with a write error, not a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4 << 20, 4 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return pattern + "/";
  }();
  return base;
}

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& base = Base();
  const std::string target = base + "target/";
  fs::create_directories(target);
  const std::string archive = base + "a.zip";
  {
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::ofstream(target + "kept.dat") << "old";
  XUpdaterState s;
  s.rootFolder = target;
  s.archivePath = archive;
  s.archiveFile = ::open(archive.c_str(), O_RDWR | O_CLOEXEC);
  if (s.archiveFile < 0) std::abort();
  int result = XUpdInstall(&s);
  ::close(s.archiveFile);
  s.archiveFile = -1;
  if (Slurp(base + "outside.txt") != "sentinel") std::abort();
  if (Listing(base) != std::set<std::string>{"a.zip", "outside.txt", "target"}) std::abort();
  if (result != kResultUpdated) {
    if (Listing(target) != std::set<std::string>{"kept.dat"}) std::abort();
    if (Slurp(target + "kept.dat") != "old") std::abort();
  }
  fs::remove_all(target);
  return 0;
}
