// The download of an UPDATE answer by an "-auto" run of the updater program
// from the loopback server, against curl fetching the same body from the
// same server; and the run's peak RSS for a 1 GB body against a 100 MB one.
// The body is made as it is sent (nothing of it is held or stored twice)
// and is no archive: the run ends in the installation's first step, right
// after the download, and its log must show every byte received. Prints:
//   updater.download.vs_curl            100 MB, best of 5 each (goal <= 1.5)
//   updater.download.rss_1g_over_100m   (goal <= 1.1)
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "bench_spawn.h"
#include "server.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::updtest;

constexpr std::uint64_t kMb = 1000 * 1000;

struct Bench {
  fs::path dir = velor::bench::ScratchDir("velor-upddown-bench");
  std::string pattern = std::string(1 << 16, ' ');  // the body repeats it
  std::uint64_t size = 0;
  Server server;

  Bench() {
    std::uint64_t x = 88172645463325252ull;
    for (char& c : pattern) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>('a' + x % 26);  // never an archive's signature
    }
    server.SetHandler([this](const Request& r) {
      std::string what = r.Header("VELORUPDATERWHAT");
      if (what == "QUERY") return StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Datos"});
      if (what != "UPDATE") return StatusReply(-201);
      Reply body = StatusReply(-202);
      body.streamSize = size;
      body.stream = [this](std::uint64_t at, char* out, std::size_t n) {
        for (std::size_t done = 0; done < n;) {
          std::size_t from = static_cast<std::size_t>((at + done) % pattern.size());
          std::size_t k = std::min(n - done, pattern.size() - from);
          std::memcpy(out + done, pattern.data() + from, k);
          done += k;
        }
      };
      return body;
    });
  }
  ~Bench() { fs::remove_all(dir); }

  // One updater run for a body of `bytes`: its wall time and peak RSS.
  velor::bench::ProgramRun Updater(std::uint64_t bytes) {
    size = bytes;
    const std::string root = (dir / "root").string() + "/", tmp = (dir / "tmp").string();
    fs::remove_all(root);
    fs::create_directories(root);
    fs::create_directories(tmp);
    velor::bench::ProgramRun run = velor::bench::RunProgram(
        {UPDATER_PROGRAM, "-root:" + root, "-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto",
         "-log:7"},
        {"TMPDIR=" + tmp});
    std::stringstream log;
    log << std::ifstream(root + "updater.log").rdbuf();
    const std::string whole = "Longitud de respuesta descargada: " + std::to_string(bytes) + ".";
    if (run.exit != 4 || log.str().find(whole) == std::string::npos || !fs::is_empty(tmp)) {
      std::fprintf(stderr, "the updater's download of %llu bytes went wrong (exit %d)\n",
                   static_cast<unsigned long long>(bytes), run.exit);
      std::abort();
    }
    return run;
  }
  velor::bench::ProgramRun Curl(std::uint64_t bytes) {
    size = bytes;
    const std::string out = (dir / "curl.body").string();
    velor::bench::ProgramRun run = velor::bench::RunProgram(
        {"curl", "-s", "-o", out, "-H", "VELORUPDATERWHAT: UPDATE", server.Url()});
    if (run.exit != 0 || fs::file_size(out) != bytes) std::abort();
    fs::remove(out);
    return run;
  }
};

}  // namespace

int main() {
  Bench b;
  double updater = 1e300, curl = 1e300;
  long small = 0;
  for (int i = 0; i < 5; ++i) {
    velor::bench::ProgramRun c = b.Curl(100 * kMb);
    curl = std::min(curl, c.ms);
    velor::bench::ProgramRun run = b.Updater(100 * kMb);
    updater = std::min(updater, run.ms);
    small = std::max(small, run.rssKib);
  }
  long big = b.Updater(1000 * kMb).rssKib;
  velor::bench::Figure("updater.download.vs_curl", updater / curl);
  velor::bench::Figure("updater.download.rss_1g_over_100m", static_cast<double>(big) / small);
  return 0;
}
