// What a user waits for in an update: an "-auto" run of the updater program
// that downloads an archive from the loopback server and installs it,
// against `curl -o` of the same body from the same server followed by
// `unzip -o` of it into an empty folder; and the run's peak RSS for a 1 GB
// body against a 100 MB one. The archive holds one large stored entry and
// is made as it is sent (nothing of it is held or stored twice); both
// sides must end with the entry's bytes on disk. The two sides run in
// turn, so that they see the same load. Prints:
//   updater.download.vs_curl            100 MB, median of 5 each (goal <= 1.2)
//   updater.download.vs_curl_1g         1 GB, median of 5 each (goal <= 1.2)
//   updater.download.rss_1g_over_100m   (goal <= 1.1)
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "bench_spawn.h"
#include "server.h"

namespace {

namespace fs = std::filesystem;
using namespace velor::updtest;

constexpr std::uint64_t kMb = 1000 * 1000;
constexpr char kEntry[] = "datos.bin";
constexpr std::size_t kNameLength = sizeof kEntry - 1;

void Put16(std::string* out, unsigned v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(std::string* out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An archive of one stored entry of `size` bytes (below 4 GiB, so no zip64)
// that repeats `pattern`: its head (local header), the entry's bytes, its
// tail (central directory and end record).
struct StoredArchive {
  std::string head, tail;
  std::uint64_t size = 0;

  StoredArchive(const std::string& pattern, std::uint64_t bytes) : size(bytes) {
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t at = 0; at < size; at += pattern.size()) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pattern.size(), size - at));
      crc = crc32(crc, reinterpret_cast<const Bytef*>(pattern.data()), static_cast<uInt>(n));
    }
    const auto length = static_cast<std::uint32_t>(size);
    const auto check = static_cast<std::uint32_t>(crc);
    // What the local and the central header share: version needed, flags,
    // method (stored), time, date, CRC, sizes, name length.
    auto shared = [&](std::string* out) {
      for (unsigned v : {20u, 0u, 0u, 0x6000u, 0x5A21u}) Put16(out, v);
      for (std::uint32_t v : {check, length, length}) Put32(out, v);
      Put16(out, kNameLength);
    };
    Put32(&head, 0x04034b50);
    shared(&head);
    Put16(&head, 0);  // extra
    head += kEntry;
    Put32(&tail, 0x02014b50);
    Put16(&tail, 3 << 8 | 20);  // made on Unix
    shared(&tail);
    Put16(&tail, 0);  // extra
    Put16(&tail, 0);  // comment
    Put16(&tail, 0);  // disk
    Put16(&tail, 0);  // internal attributes
    Put32(&tail, 0100644u << 16);
    Put32(&tail, 0);  // local header at the start
    tail += kEntry;
    const std::uint64_t central = head.size() + size;
    const auto centralSize = static_cast<std::uint32_t>(tail.size());
    Put32(&tail, 0x06054b50);
    Put16(&tail, 0);
    Put16(&tail, 0);
    Put16(&tail, 1);
    Put16(&tail, 1);
    Put32(&tail, centralSize);
    Put32(&tail, static_cast<std::uint32_t>(central));
    Put16(&tail, 0);
  }
  std::uint64_t Bytes() const { return head.size() + size + tail.size(); }
};

struct Bench {
  fs::path dir = velor::bench::ScratchDir("velor-upddown-bench");
  std::string pattern = std::string(1 << 16, ' ');  // the entry repeats it
  const StoredArchive* archive = nullptr;
  Server server;

  Bench() {
    std::uint64_t x = 88172645463325252ull;
    for (char& c : pattern) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x >> 8);
    }
    server.SetHandler([this](const Request& r) {
      std::string what = r.Header("VELORUPDATERWHAT");
      if (what == "QUERY") return StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Datos"});
      if (what != "UPDATE") return StatusReply(-201);
      Reply body = StatusReply(-202);
      body.streamSize = archive->Bytes();
      body.stream = [this](std::uint64_t at, char* out, std::size_t n) { Fill(at, out, n); };
      return body;
    });
  }
  ~Bench() { fs::remove_all(dir); }

  // The archive's bytes from `at`.
  void Fill(std::uint64_t at, char* out, std::size_t n) const {
    const StoredArchive& a = *archive;
    const std::uint64_t dataEnd = a.head.size() + a.size;
    for (std::size_t done = 0; done < n;) {
      const std::uint64_t p = at + done;
      std::size_t k;
      if (p < a.head.size()) {
        k = std::min<std::size_t>(n - done, static_cast<std::size_t>(a.head.size() - p));
        std::memcpy(out + done, a.head.data() + p, k);
      } else if (p < dataEnd) {
        std::size_t from = static_cast<std::size_t>((p - a.head.size()) % pattern.size());
        k = static_cast<std::size_t>(std::min<std::uint64_t>({n - done, pattern.size() - from, dataEnd - p}));
        std::memcpy(out + done, pattern.data() + from, k);
      } else {
        k = std::min<std::size_t>(n - done, static_cast<std::size_t>(a.tail.size() - (p - dataEnd)));
        std::memcpy(out + done, a.tail.data() + (p - dataEnd), k);
      }
      done += k;
    }
  }

  // Aborts unless `file` holds the entry's bytes.
  void Check(const fs::path& file, const char* who) const {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> piece(pattern.size());
    std::uint64_t at = 0;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
      std::size_t n = static_cast<std::size_t>(in.gcount());
      if (std::memcmp(piece.data(), pattern.data(), n) != 0) break;
      at += n;
    }
    if (at != archive->size) {
      std::fprintf(stderr, "%s: %s holds %llu good bytes of %llu\n", who, file.c_str(),
                   static_cast<unsigned long long>(at), static_cast<unsigned long long>(archive->size));
      std::abort();
    }
  }

  // One updater run that downloads and installs the archive: its wall
  // time and peak RSS.
  velor::bench::ProgramRun Updater() {
    const std::string root = (dir / "root").string() + "/", tmp = (dir / "tmp").string();
    fs::remove_all(root);
    fs::create_directories(root);
    fs::create_directories(tmp);
    velor::bench::ProgramRun run = velor::bench::RunProgram(
        {UPDATER_PROGRAM, "-root:" + root, "-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"},
        {"TMPDIR=" + tmp});
    if (run.exit != 0 || !fs::is_empty(tmp)) {
      std::fprintf(stderr, "the updater's run went wrong (exit %d)\n", run.exit);
      std::abort();
    }
    Check(root + kEntry, "updater");
    fs::remove_all(root);
    return run;
  }
  // curl -o, then unzip -o into an empty folder: the time of both.
  double Tools() {
    const std::string out = (dir / "download.zip").string(), tree = (dir / "unzipped").string();
    fs::remove_all(tree);
    fs::create_directories(tree);
    double ms = velor::bench::RunOk({"curl", "-s", "-o", out, "-H", "VELORUPDATERWHAT: UPDATE", server.Url()});
    ms += velor::bench::RunOk({"unzip", "-q", "-o", out, "-d", tree});
    Check(fs::path(tree) / kEntry, "curl and unzip");
    fs::remove(out);
    fs::remove_all(tree);
    return ms;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Measured {
  double ratio = 0;
  long rssKib = 0;  // the updater's largest peak
};

Measured Measure(Bench& b, std::uint64_t bytes) {
  StoredArchive archive(b.pattern, bytes);
  b.archive = &archive;
  std::vector<double> updater, tools;
  Measured m;
  for (int i = 0; i < 5; ++i) {
    tools.push_back(b.Tools());
    velor::bench::ProgramRun run = b.Updater();
    updater.push_back(run.ms);
    m.rssKib = std::max(m.rssKib, run.rssKib);
  }
  b.archive = nullptr;
  m.ratio = Median(updater) / Median(tools);
  std::fprintf(stderr, "%llu MB: updater %.0f ms, curl and unzip %.0f ms (medians)\n",
               static_cast<unsigned long long>(bytes / kMb), Median(updater), Median(tools));
  return m;
}

}  // namespace

int main() {
  Bench b;
  Measured small = Measure(b, 100 * kMb);
  Measured big = Measure(b, 1000 * kMb);
  velor::bench::Figure("updater.download.vs_curl", small.ratio);
  velor::bench::Figure("updater.download.vs_curl_1g", big.ratio);
  velor::bench::Figure("updater.download.rss_1g_over_100m", static_cast<double>(big.rssKib) / small.rssKib);
  return 0;
}
