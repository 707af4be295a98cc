// Growing-sink scaling: VFormatAlloc with ten times the conversions (ten
// times the output) should take at most about ten times as long; a sink that
// grows by a fixed step would make it quadratic.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/format.h"

using velor::util::FormatAlloc;

namespace {

#define A10(x) x, x, x, x, x, x, x, x, x, x
#define A100(x) A10(x), A10(x), A10(x), A10(x), A10(x), A10(x), A10(x), A10(x), A10(x), A10(x)

std::string Repeat(const char* piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

template <typename Fn>
double Time(Fn fn, int loops) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < loops; ++i) fn();
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return d.count();
}

volatile std::size_t g_sink;

}  // namespace

int main() {
  // Each conversion writes a 200-character text: 2,000 and 20,000 characters.
  const std::string text(200, 'x');
  const char* t = text.c_str();
  const std::string f10 = Repeat("%s", 10), f100 = Repeat("%s", 100);
  const int loops = 2000;
  auto run_small = [&] {
    char* s = FormatAlloc(f10.c_str(), A10(t));
    g_sink = g_sink + s[0];
    std::free(s);
  };
  auto run_large = [&] {
    char* s = FormatAlloc(f100.c_str(), A100(t));
    g_sink = g_sink + s[0];
    std::free(s);
  };
  // Rounds alternate so that both sizes see the same machine load; the best
  // round of each counts.
  double small = 1e30, large = 1e30;
  for (int round = 0; round < 15; ++round) {
    double s = Time(run_small, loops * 10);
    double l = Time(run_large, loops);
    if (s < small) small = s;
    if (l < large) large = l;
  }
  large *= 10;
  std::printf("figure format_alloc_10x_ratio %.3f\n", large / small);
  return 0;
}
