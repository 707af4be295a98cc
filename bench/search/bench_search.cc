// Searches and walks, as figures within one run:
//   warm_lookup_misses     page misses added by 10,000 repeated mode-0 reads
//                          of one record on a warm cache (budget: 0)
//   walk_10x_ratio         a full mode-6 walk of 20,000 records against one
//                          of 2,000 (budget: at most 12, a linear walk); the
//                          page cache (8 slots) holds the leaves of neither
//                          table and the data cache (32 KiB) the records of
//                          neither, so both walks read the same way
//   walk_cached_vs_uncached  the 20,000-record walk with that data cache
//                          against the same walk with the data cache off
//                          (budget: at most 1.0; the records, 100 bytes each,
//                          lie in another order than the key's, and the data
//                          file is 70 times the cache)
//   miss_over_hit          a mode-0 read of a key the table does not hold
//                          (it falls between two stored keys) against one of a
//                          stored key, both on a warm cache
//   lookup_ns, miss_lookup_ns, walk_ns_per_record   the plain costs behind them
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bulk_loader.h"
#include "dtf_io.h"
#include "env.h"
#include "idf_open.h"
#include "record_read.h"
#include "search_key.h"

namespace {

namespace eng = velor::engine;
using velor::engine::testing::Record;

constexpr std::uint16_t kRecordLength = 100;
constexpr std::size_t kDataCacheBytes = 32 * 1024;

// A 20-byte text key over 4096-byte pages, full pages.
DbFileSpec Spec() {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = kRecordLength;
  spec.page_size = 4096;
  spec.key_count = 1;
  spec.keys[0].part_count = 1;
  spec.keys[0].parts[0] = DbKeyPart{0, 20, 0};
  return spec;
}

std::string Load(eng::DbEnvironment* env, const std::string& dir, int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    Record r(kRecordLength, ' ');
    std::snprintf(reinterpret_cast<char*>(r.data()), 21, "%020d", (i * 7919) % n);
    records.push_back(r);
  }
  eng::testing::LoadOptions full;
  full.leaf_fill = full.internal_fill = 1000;  // kept within the capacities
  const std::string path = dir + "/t" + std::to_string(n) + ".idf";
  eng::testing::BulkLoad(env, path, Spec(), records, full);
  return path;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_search_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  eng::NetworkMode = 0;
  eng::DbEnvironment* env = nullptr;
  eng::dbAllocEnv(&env, 8, 0);
  eng::SetDataCacheBytes(env, kDataCacheBytes);

  const std::string small = Load(env, dir, 2000), large = Load(env, dir, 20000);
  std::uint8_t buf[kRecordLength];

  eng::DbHandle* h = eng::dbOpenFile(env, large.c_str(), nullptr, nullptr, 5);
  eng::dbSetKey(h, "%020d", 12345);
  eng::dbReadRecord(h, 0, eng::ReadBuffer::Of(buf), nullptr, 0, 0);
  std::uint32_t misses_before = 0, misses_after = 0;
  eng::dbGetCacheStats(env, nullptr, nullptr, &misses_before);
  const double lookup_ms = velor::bench::BestMs(5, [&] {
    for (int i = 0; i < 10000; ++i)
      eng::dbReadRecord(h, 0, eng::ReadBuffer::Of(buf), nullptr, 0, 0);
  });
  eng::dbGetCacheStats(env, nullptr, nullptr, &misses_after);
  velor::bench::Figure("warm_lookup_misses", misses_after - misses_before);
  velor::bench::Figure("lookup_ns", lookup_ms * 1e6 / 10000);
  // Between the stored keys 00000000000000012349 and ...12350.
  eng::dbSetKey(h, "%019da", 1234);
  if (eng::dbReadRecord(h, 0, eng::ReadBuffer::Of(buf), nullptr, 0, 0) != 17778) std::abort();
  const double miss_ms = velor::bench::BestMs(5, [&] {
    for (int i = 0; i < 10000; ++i)
      eng::dbReadRecord(h, 0, eng::ReadBuffer::Of(buf), nullptr, 0, 0);
  });
  velor::bench::Figure("miss_lookup_ns", miss_ms * 1e6 / 10000);
  velor::bench::Figure("miss_over_hit", miss_ms / lookup_ms);

  // Each timed run walks the small table 10 times, so that both timings are
  // of the same size; the best of several runs is taken.
  auto walk = [&](const std::string& path, int n, int times) {
    eng::DbHandle* w = eng::dbOpenFile(env, path.c_str(), nullptr, nullptr, 5);
    const double ms = velor::bench::BestMs(9, [&] {
      for (int t = 0; t < times; ++t) {
        int seen = eng::dbReadRecord(w, 4, eng::ReadBuffer::Of(buf), nullptr, 0, 0) == 0 ? 1 : 0;
        while (eng::dbReadRecord(w, 6, eng::ReadBuffer::Of(buf), nullptr, 0, 0) == 0) ++seen;
        if (seen != n) std::abort();
      }
    });
    eng::dbCloseFile(w);
    return ms / times;
  };
  const double walk_small = walk(small, 2000, 10), walk_large = walk(large, 20000, 1);
  velor::bench::Figure("walk_ns_per_record", walk_large * 1e6 / 20000);
  velor::bench::Figure("walk_10x_ratio", walk_large / walk_small);
  eng::SetDataCacheBytes(env, 0);
  const double walk_uncached = walk(large, 20000, 1);
  velor::bench::Figure("walk_cached_vs_uncached", walk_large / walk_uncached);

  eng::dbFreeEnv(env);
  std::filesystem::remove_all(dir);
  return 0;
}
