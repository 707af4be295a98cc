// Record-file figures, as ratios within one run:
//   dtf_append_scale   time to append 10^6 records of 30 bytes to a type-0
//                      file over the time for 10^5 (goal: at most 12)
//   dtf_read_vs_pread  10^5 random positioned record reads over pread of the
//                      same byte ranges (goal: at most 1.5)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dtf.h"
#include "env.h"

namespace engine = velor::engine;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes a file of 1024 zero bytes and nothing else, which is all dtfOpenFile is given to start
// from. Mode "wb" truncates an existing file of that name.
std::string NewType0(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  std::vector<char> table(1024);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(table.data(), 1, table.size(), f);
  std::fclose(f);
  return path;
}

// Returns the seconds spent on `count` puts. Opening and closing the slot lie outside the clock,
// so the fixed cost of a file does not blur the ratio between the two sizes. `positions` may be
// null; otherwise it gains one entry per record, in insertion order.
double Append(engine::DbEnvironment* env, const std::string& path, int count,
              std::vector<DtfPosition>* positions) {
  engine::DtfSlot* slot = nullptr;
  if (engine::dtfOpenFile(env, path.c_str(), &slot, 9) != 0) std::abort();
  std::uint8_t record[30];
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    // The sum is cut to eight bits, so contents repeat every 256 records: i = 255 starts with 255,
    // 0, 1.
    for (int k = 0; k < 30; ++k) record[k] = static_cast<std::uint8_t>(i + k);
    DtfPosition pos{};
    if (engine::dtfPut(slot, &pos, record) != 0) std::abort();
    if (positions) positions->push_back(pos);
  }
  double t = Seconds(start);
  engine::dtfCloseFile(slot);
  return t;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_dtf_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  engine::DbEnvironment* env = nullptr;
  if (engine::dbAllocEnv(&env, 0, 0) != 0) return 1;

  std::vector<DtfPosition> positions;
  // Only the small file's positions are kept, because the read test below reopens that file. The
  // large file has ten times the records, so strictly linear appending would give a ratio near 10.
  double small = Append(env, NewType0(dir, "small.dtf"), 100000, &positions);
  double large = Append(env, NewType0(dir, "large.dtf"), 1000000, nullptr);
  std::printf("figure dtf_append_scale %.3f\n", large / small);

  std::string path = dir + "/small.dtf";
  engine::DtfSlot* slot = nullptr;
  if (engine::dtfOpenFile(env, path.c_str(), &slot, 5) != 0) return 1;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::mt19937 rng(42);
  std::vector<DtfPosition> order;
  // Drawn with replacement from a fixed seed before any clock starts: both readers follow the same
  // sequence, in which a record may come up more than once.
  for (int i = 0; i < 100000; ++i) order.push_back(positions[rng() % positions.size()]);
  std::uint8_t buffer[64];
  double best_engine = 1e9, best_pread = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (const DtfPosition& p : order) {
      // dtfGet takes a pointer to a mutable position, so it gets a copy and `order` stays the same
      // for the pread loop and later rounds.
      DtfPosition pos = p;
      if (engine::dtfGet(slot, &pos, buffer, 0, 0) != 0) return 1;
      benchmark::DoNotOptimize(buffer);
    }
    best_engine = std::min(best_engine, Seconds(start));
    start = std::chrono::steady_clock::now();
    for (const DtfPosition& p : order) {
      // `buffer` has 64 bytes and must hold p.length. A short read counts as a failure, since it
      // would time fewer bytes than the engine delivered.
      if (pread(fd, buffer, p.length, p.offset) != p.length) return 1;
      benchmark::DoNotOptimize(buffer);
    }
    best_pread = std::min(best_pread, Seconds(start));
  }
  std::printf("figure dtf_read_vs_pread %.3f\n", best_engine / best_pread);
  close(fd);
  engine::dbFreeEnv(env);
  std::filesystem::remove_all(dir);
  return 0;
}
