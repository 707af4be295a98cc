// The index layer's costs, as ratios within one run:
//   cache_hit_over_miss        a cache hit against a miss served from the OS
//                              page cache (budget: at most 0.25)
//   reopen_20000_over_20       a reopen after a temporary close of a
//                              20,000-page file against a 20-page one (budget:
//                              at most 1.5: the open reads the header only)
//
// The two files are reopened with no other handle open on them, so each
// reopen opens and closes its data file too (a data file that another handle
// keeps open is only shared again, which is cheaper and would skew the
// ratio), and their runs alternate so that a change in machine load between
// them does not either.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "env.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_open.h"
#include "page_cache.h"

namespace {

namespace eng = velor::engine;

// The best of `runs` timings of `reps` calls of `work`, in ns per call.
double BestNs(int runs, int reps, const std::function<void()>& work) {
  return velor::bench::BestMs(runs,
                              [&] {
                                for (int i = 0; i < reps; ++i) work();
                              }) *
         1e6 / reps;
}

// An index file of `pages` pages (zero pages appended to a fresh file).
std::string MakeFile(eng::DbEnvironment* env, const std::string& dir, const std::string& name,
                     int pages) {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = 40;
  spec.page_size = 1024;
  spec.key_count = 1;
  spec.keys[0].part_count = 1;
  spec.keys[0].parts[0] = DbKeyPart{0, 20, 0};
  std::string path = dir + "/" + name;
  if (eng::dbCreateFiles(env, path.c_str(), nullptr, 0, &spec) != 0) std::abort();
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  std::vector<std::uint8_t> header(1024);
  if (std::fread(header.data(), 1, 1024, f) != 1024) std::abort();
  eng::idf::Header(header.data()).set_page_count(static_cast<std::uint16_t>(pages));
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(header.data(), 1, 1024, f);
  std::vector<std::uint8_t> zeros(1024);
  for (int i = 1; i < pages; ++i) std::fwrite(zeros.data(), 1, 1024, f);
  std::fclose(f);
  return path;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_index_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  eng::NetworkMode = 0;
  eng::DbEnvironment* env = nullptr;
  eng::dbAllocEnv(&env, 32, 0);

  std::string small = MakeFile(env, dir, "small.idf", 20);
  std::string large = MakeFile(env, dir, "large.idf", 20000);
  eng::DbHandle* h = eng::dbOpenFile(env, small.c_str(), nullptr, nullptr, 5);
  eng::WorkPage& w = env->work_pages[0];
  w.page = 3;
  eng::GetPage(h, w);
  const double hit = BestNs(7, 20000, [&] {
    w.page = 3;
    eng::GetPage(h, w);
  });
  const double miss = BestNs(7, 20000, [&] {
    eng::DropPages(h);
    w.page = 3;
    eng::GetPage(h, w);
  });
  velor::bench::Figure("cache_hit_ns", hit);
  velor::bench::Figure("cache_miss_ns", miss);
  velor::bench::Figure("cache_hit_over_miss", hit / miss);
  eng::dbCloseFile(h);

  eng::DbHandle* small_handle = eng::dbOpenFile(env, small.c_str(), nullptr, nullptr, 5);
  eng::DbHandle* large_handle = eng::dbOpenFile(env, large.c_str(), nullptr, nullptr, 5);
  auto reopen = [](eng::DbHandle* r) {
    eng::dbTempCloseFile(r);
    DbFileSpec spec;
    eng::dbGetFileSpec(r, &spec);  // reopens
  };
  double reopen_small = 1e300, reopen_large = 1e300;
  for (int run = 0; run < 15; ++run) {
    reopen_small = std::min(reopen_small, BestNs(1, 1000, [&] { reopen(small_handle); }));
    reopen_large = std::min(reopen_large, BestNs(1, 1000, [&] { reopen(large_handle); }));
  }
  velor::bench::Figure("reopen_20_ns", reopen_small);
  velor::bench::Figure("reopen_20000_ns", reopen_large);
  velor::bench::Figure("reopen_20000_over_20", reopen_large / reopen_small);
  eng::dbFreeEnv(env);
  std::filesystem::remove_all(dir);
  return 0;
}
