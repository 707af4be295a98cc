// A "-auto" run of the updater program that downloads a 1,000-entry archive
// of about 90 MB from the loopback server and installs it, against curl,
// unzip and sync doing the same into the same tree; the run's peak RSS for
// a 200 MB archive against a 20 MB one; and a "-file:" run installing
// 2,000 small encrypted entries packed by zip, against unzip of the same
// archive into an empty folder (the same tree comes out). Prints:
//   updater.install.vs_curl_unzip       (goal <= 2.0)
//   updater.install.rss_200mb_vs_20mb   (goal <= 1.1)
//   updater.install.vs_unzip            median of 5 each (goal <= 2.0)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "bench_spawn.h"
#include "server.h"
#include "zipwriter.h"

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

using velor::bench::RunOk;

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
    return RunOk({UPDATER_PROGRAM, "-root:" + root, "-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"},
                 rss);
  }
  double Tools() {
    std::string root = Tree("tools");
    std::string zip = dir + "download.zip";
    auto start = std::chrono::steady_clock::now();
    RunOk({"curl", "-s", "-o", zip, server.Url()});
    RunOk({"unzip", "-q", "-o", zip, "-d", root});
    RunOk({"sync", "-f", root});
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    fs::remove(zip);
    return took.count();
  }
};

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 2,000 files of 11,000 bytes in 20 folders, half of each byte random, as
// zip packs them with the archive password ("-P"); the updater installs the
// archive with "-file:" into an empty root, unzip into an empty folder. The
// ratio of the medians of their times.
double InstallVsUnzip() {
  const fs::path dir = velor::bench::ScratchDir("velor-updzip-bench");
  const fs::path source = dir / "source";
  std::uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 2000; ++i) {
    char folderName[16], fileName[16];
    std::snprintf(folderName, sizeof folderName, "d%d", i / 100);
    std::snprintf(fileName, sizeof fileName, "f%d.dat", i);
    fs::path folder = source / "datos" / folderName;
    fs::create_directories(folder);
    std::string data(11000, ' ');
    for (char& c : data) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      if (x % 2) c = static_cast<char>(x >> 8);
    }
    std::ofstream(folder / fileName, std::ios::binary) << data;
  }
  const std::string zip = (dir / "update.zip").string();
  if (std::system(("cd " + source.string() + " && zip -q -r -P quopa " + zip + " datos").c_str()) != 0)
    std::abort();
  const fs::path root = dir / "root", unzipped = dir / "unzipped";
  std::vector<double> updater, unzip;
  for (int i = 0; i < 5; ++i) {
    fs::remove_all(root);
    fs::remove_all(unzipped);
    fs::create_directories(root);
    fs::create_directories(unzipped);
    updater.push_back(RunOk({UPDATER_PROGRAM, "-root:" + root.string() + "/", "-file:" + zip}));
    unzip.push_back(RunOk({"unzip", "-q", "-o", "-P", "quopa", zip, "-d", unzipped.string()}));
  }
  for (const auto& e : fs::recursive_directory_iterator(source)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), source);
    std::string want = ReadWhole(e.path());
    if (ReadWhole(root / rel) != want || ReadWhole(unzipped / rel) != want) {
      std::fprintf(stderr, "%s differs\n", rel.c_str());
      std::abort();
    }
  }
  fs::remove_all(dir);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return median(updater) / median(unzip);
}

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
  velor::bench::Figure("updater.install.vs_unzip", InstallVsUnzip());
  return 0;
}
