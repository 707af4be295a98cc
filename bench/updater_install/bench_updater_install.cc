// A "-auto" run of the updater program that downloads a 1,000-entry archive
// of about 90 MB from the loopback server and installs it, against curl,
// unzip and sync doing the same into the same tree; and the run's peak RSS
// for a 200 MB archive against a 20 MB one. Prints:
//   updater.install.vs_curl_unzip       (goal <= 2.0)
//   updater.install.rss_200mb_vs_20mb   (goal <= 1.1)
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "server.h"
#include "zipwriter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace velor::updtest;

// `count` entries of `each` bytes that deflate only a little (the archive is
// about 90 % of the data), as the tables and programs of an update do.
std::string Archive(int count, std::size_t each) {
  std::vector<ZipEntry> entries;
  std::uint64_t x = 88172645463325252ull;
  for (int i = 0; i < count; ++i) {
    std::string data(each, ' ');
    for (std::size_t k = 0; k < each; ++k) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      data[k] = x % 4 == 0 ? ' ' : static_cast<char>(x >> 8);
    }
    entries.push_back({.name = "datos/d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".dat",
                       .data = std::move(data), .level = 1});
  }
  return MakeZip(entries);
}

// Runs `argv` to its end: milliseconds, and the peak RSS in KiB.
double Run(std::vector<std::string> args, long* rss_kib = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) std::abort();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", argv[0], status);
    std::abort();
  }
  if (rss_kib) *rss_kib = usage.ru_maxrss;
  return took.count();
}

struct Bench {
  std::string dir;
  Server server;
  std::string archive;

  explicit Bench(std::string bytes) : archive(std::move(bytes)) {
    dir = (fs::temp_directory_path() / "velor-updinst-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    dir += "/";
    server.SetHandler([this](const Request& r) {
      std::string what = r.Header("VELORUPDATERWHAT");
      if (what == "QUERY") return StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Datos"});
      if (what == "UPDATE" || what.empty()) return StatusReply(-202, {}, archive);
      return StatusReply(-201);
    });
  }
  ~Bench() { fs::remove_all(dir); }

  std::string Tree(const char* name) {
    std::string t = dir + name + "/";
    fs::remove_all(t);
    fs::create_directories(t);
    return t;
  }
  double Updater(long* rss) {
    std::string root = Tree("updater");
    return Run({UPDATER_PROGRAM, "-root:" + root, "-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"},
               rss);
  }
  double Tools() {
    std::string root = Tree("tools");
    std::string zip = dir + "download.zip";
    auto start = std::chrono::steady_clock::now();
    Run({"curl", "-s", "-o", zip, server.Url()});
    Run({"unzip", "-q", "-o", zip, "-d", root});
    Run({"sync", "-f", root});
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    fs::remove(zip);
    return took.count();
  }
};

}  // namespace

int main() {
  double updater = 1e300, tools = 1e300;
  {
    Bench b(Archive(1000, 100 * 1024));
    long rss = 0;
    for (int i = 0; i < 2; ++i) {
      tools = std::min(tools, b.Tools());
      updater = std::min(updater, b.Updater(&rss));
    }
  }
  long big = 0, small = 0;
  {
    Bench b(Archive(1000, 200 * 1024));
    b.Updater(&big);
  }
  {
    Bench b(Archive(1000, 20 * 1024));
    b.Updater(&small);
  }
  velor::bench::Figure("updater.install.vs_curl_unzip", updater / tools);
  velor::bench::Figure("updater.install.rss_200mb_vs_20mb", static_cast<double>(big) / small);
  return 0;
}
