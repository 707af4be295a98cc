// Parse throughput of the duty library over builder records.
//  - a realistic corpus of 20,000 main and Canary records: records/s, MB/s
//    and the share of the time spent clearing the record;
//  - records of 12, 25, 50 and 100 lines: text length and time per record
//    relative to the 12-line records, and their quotient (the time should
//    grow no faster than the text);
//  - 10^5 parses of the corpus into one record: the pools kept never exceed
//    what the largest single record needs, and the resident size does not
//    grow after the first pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dutytext.h"
#include "vask32.h"

namespace {

struct Record {
  std::string main, canary;
};

std::vector<Record> Corpus(int count, int lines, std::uint32_t seed0) {
  std::vector<Record> out;
  for (int i = 0; i < count; ++i) {
    dutytext::Generator gen(seed0 + i);
    dutytext::MainRecord m = gen.Main(lines);
    // Main and Canary lines share the record's 100 lines.
    int canary_lines = lines > 0 ? std::min(lines / 10, 100 - lines) : 3;
    dutytext::CanaryRecord c = gen.Canary(m, canary_lines);
    out.push_back({*dutytext::BuildMain(m), *dutytext::BuildCanary(c, m.lines.size())});
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ParseAll(ACode* ac, const std::vector<Record>& corpus) {
  for (const Record& r : corpus) {
    if (ReadACode(r.main.c_str(), ac, 0, 6) == 0) ReadACodeCAN(r.canary.c_str(), ac);
  }
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

int Pools(const ACode* ac) {
  return VaskFrame(ac)->pools->count;
}

void Figures() {
  auto corpus = Corpus(20000, 0, 1);
  double bytes = 0;
  for (const Record& r : corpus) bytes += r.main.size() + r.canary.size();
  ACode* ac = ACodeAlloc(1);
  ParseAll(ac, corpus);  // warm up
  auto t0 = std::chrono::steady_clock::now();
  ParseAll(ac, corpus);
  double parse = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < corpus.size(); ++i) ACodeClear(ac);
  double clear = Seconds(t0);
  std::printf("figure records_per_s %.0f\n", corpus.size() / parse);
  std::printf("figure mb_per_s %.1f\n", bytes / parse / 1e6);
  std::printf("figure clear_share %.3f\n", clear / parse);

  // Time per record against its length.
  const int sizes[] = {12, 25, 50, 100};
  double base_time = 0, base_len = 0;
  for (int lines : sizes) {
    auto set = Corpus(200, lines, 100000);
    double len = 0;
    for (const Record& r : set) len += r.main.size() + r.canary.size();
    ParseAll(ac, set);
    // The best of several passes: a pass takes a few milliseconds, short
    // enough for a loaded machine to spoil any single one.
    double per = 1e300;
    for (int rep = 0; rep < 15; ++rep) {
      t0 = std::chrono::steady_clock::now();
      ParseAll(ac, set);
      per = std::min(per, Seconds(t0) / set.size());
    }
    if (lines == 12) base_time = per, base_len = len;
    std::printf("figure lines%d_us_per_record %.2f\n", lines, per * 1e6);
    std::printf("figure lines%d_length_ratio %.2f\n", lines, len / base_len);
    std::printf("figure lines%d_time_ratio %.2f\n", lines, per / base_time);
    // Time growth per text growth; the budget (8x the text in at most 10x
    // the time) allows 1.25.
    std::printf("figure lines%d_time_over_length %.2f\n", lines,
                (per / base_time) / (len / base_len));
  }

  // Pools and memory over many parses into one record.
  int needed = 0;
  for (const Record& r : corpus) {
    ACode* fresh = ACodeAlloc(1);
    if (ReadACode(r.main.c_str(), fresh, 0, 6) == 0) ReadACodeCAN(r.canary.c_str(), fresh);
    needed = std::max(needed, Pools(fresh));
    ACodeFree(fresh);
  }
  ACode* one = ACodeAlloc(1);
  ParseAll(one, corpus);
  long rss_first = ResidentKb();
  int most = Pools(one);
  for (int done = corpus.size(); done < 100000; done += corpus.size()) {
    ParseAll(one, corpus);
    most = std::max(most, Pools(one));
  }
  std::printf("figure pools_needed_by_largest %d\n", needed);
  std::printf("figure pools_after_1e5_parses %d\n", most);
  std::printf("figure rss_kb_after_first_pass %ld\n", rss_first);
  std::printf("figure rss_kb_after_1e5_parses %ld\n", ResidentKb());
  ACodeFree(one);
  ACodeFree(ac);
}

void BM_ReadACode(benchmark::State& state) {
  static auto corpus = Corpus(1000, 0, 7);
  ACode* ac = ACodeAlloc(1);
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = corpus[i++ % corpus.size()];
    benchmark::DoNotOptimize(ReadACode(r.main.c_str(), ac, 0, 6));
  }
  ACodeFree(ac);
}
BENCHMARK(BM_ReadACode);

}  // namespace

int main(int argc, char** argv) {
  Figures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
