// Checking time against file size: a pair 10x larger in pages and records,
// laid out at the same fill, should take at most 12x the time.
// Prints "figure <name> <value>" lines.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "filecheck/filecheck.h"
#include "good_fixtures.h"

namespace {

// Best of several runs, in seconds.
double TimeCheck(const fixture::Pair& p, int runs) {
  double best = 1e9;
  filecheck::Options o = filecheck::TestOptions();
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    filecheck::Report r = filecheck::CheckImages(p.idf, p.dtf, o);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok()) {
      std::fprintf(stderr, "fixture not sound:\n%s", r.Text().c_str());
      return -1;
    }
    best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main() {
  fixture::Pair small = fixture::Scaled(2000);
  fixture::Pair large = fixture::Scaled(20000);
  double ts = TimeCheck(small, 15), tl = TimeCheck(large, 5);
  if (ts <= 0 || tl <= 0) return 1;
  std::printf("figure filecheck.pages.ratio %.2f\n",
              static_cast<double>(large.idf.size()) / static_cast<double>(small.idf.size()));
  std::printf("figure filecheck.check_10x.time_ratio %.2f\n", tl / ts);
  return 0;
}
