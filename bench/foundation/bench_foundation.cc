// Growth of TString under one-byte appends and QSort on int32 inputs of
// several shapes. Prints each figure as "figure <name> <value>": the times in
// milliseconds (best of several runs) and the ratios the budgets are set on:
//   tstring_append_16m_over_8m   at most 2.5 (appends stay linear)
//   qsort_{sorted,reversed,equal}_over_random   at most 3
//   qsort_2m_over_1m             at most 2.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench_figures.h"
#include "foundation/routines.h"
#include "foundation/tstring.h"

namespace {

using velor::foundation::QSort;
using velor::foundation::TString;

using velor::bench::BestMs;
using velor::bench::Figure;

double AppendMs(std::uint32_t bytes) {
  return BestMs(3, [bytes] {
    TString s;
    for (std::uint32_t i = 0; i < bytes; ++i) s.AppendChars(static_cast<char>('a' + i % 26), 1);
    benchmark::DoNotOptimize(s.Data());
  });
}

int CompareInt(const void* a, const void* b) {
  std::int32_t x = *static_cast<const std::int32_t*>(a), y = *static_cast<const std::int32_t*>(b);
  return x < y ? -1 : x > y;
}

double SortMs(const std::vector<std::int32_t>& input) {
  return BestMs(5, [&input] {
    std::vector<std::int32_t> v = input;
    QSort(v.data(), v.size(), sizeof(std::int32_t), CompareInt);
    benchmark::DoNotOptimize(v.data());
  });
}

std::vector<std::int32_t> Random(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::int32_t> v(n);
  for (auto& x : v) x = static_cast<std::int32_t>(rng());
  return v;
}

}  // namespace

int main() {
  double append8 = AppendMs(8u << 20), append16 = AppendMs(16u << 20);
  Figure("tstring_append_8m_ms", append8);
  Figure("tstring_append_16m_ms", append16);
  Figure("tstring_append_16m_over_8m", append16 / append8);

  constexpr std::size_t kMillion = 1000000;
  std::vector<std::int32_t> random = Random(kMillion, 1), sorted = random, reversed,
                            equal(kMillion, 7);
  std::sort(sorted.begin(), sorted.end());
  reversed.assign(sorted.rbegin(), sorted.rend());
  double tRandom = SortMs(random), tSorted = SortMs(sorted), tReversed = SortMs(reversed),
         tEqual = SortMs(equal), tRandom2 = SortMs(Random(2 * kMillion, 2));
  Figure("qsort_random_1m_ms", tRandom);
  Figure("qsort_random_2m_ms", tRandom2);
  Figure("qsort_sorted_over_random", tSorted / tRandom);
  Figure("qsort_reversed_over_random", tReversed / tRandom);
  Figure("qsort_equal_over_random", tEqual / tRandom);
  Figure("qsort_2m_over_1m", tRandom2 / tRandom);
  return 0;
}
