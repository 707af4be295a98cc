// The index layer's costs, as ratios within one run:
//   cache_hit_over_miss        a cache hit against a miss served from the OS
//                              page cache (budget: at most 0.25)
//   reopen_20000_over_20       a reopen after a temporary close of a
//                              20,000-page file against a 20-page one (budget:
//                              at most 1.5: the open reads the header only)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "env.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_open.h"
#include "page_cache.h"

namespace {

namespace eng = velor::engine;

double BestNs(int runs, int reps, const std::function<void()>& work) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) work();
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / reps);
  }
  return best;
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
  std::printf("figure cache_hit_ns %.1f\n", hit);
  std::printf("figure cache_miss_ns %.1f\n", miss);
  std::printf("figure cache_hit_over_miss %.3f\n", hit / miss);

  auto reopen = [&](const std::string& path) {
    eng::DbHandle* r = eng::dbOpenFile(env, path.c_str(), nullptr, nullptr, 5);
    return BestNs(7, 2000, [&] {
      eng::dbTempCloseFile(r);
      DbFileSpec spec;
      eng::dbGetFileSpec(r, &spec);
    });
  };
  const double reopen_small = reopen(small);
  const double reopen_large = reopen(large);
  std::printf("figure reopen_20_ns %.0f\n", reopen_small);
  std::printf("figure reopen_20000_ns %.0f\n", reopen_large);
  std::printf("figure reopen_20000_over_20 %.3f\n", reopen_large / reopen_small);
  eng::dbFreeEnv(env);
  std::filesystem::remove_all(dir);
  return 0;
}
