// What every benchmark program measures with and how it reports: the best of
// several timed runs, and one "figure <name> <value>" line per figure for
// scripts/bench.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace velor::bench {

// The shortest of `runs` timings of `work`, in milliseconds.
inline double BestMs(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

inline void Figure(const char* name, double value) {
  std::printf("figure %s %.3f\n", name, value);
}

}  // namespace velor::bench
