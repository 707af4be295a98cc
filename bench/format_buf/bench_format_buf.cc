// FormatBuf against the C library's snprintf on the same integer and text
// formats (both agree on them): the time ratio, goal at most 1.5.
#include <chrono>
#include <cstdio>

#include "util/format.h"

using velor::util::FormatBuf;

namespace {

// Returns the shortest of nine rounds, in seconds for all `loops` calls together; `fn` gets the
// call index so its arguments can vary.
template <typename Fn>
double Best(Fn fn, int loops) {
  double best = 1e30;
  for (int round = 0; round < 9; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < loops; ++i) fn(i);
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    if (d.count() < best) best = d.count();
  }
  return best;
}

// Volatile, so the compiler must keep each addition of a returned length.
volatile int g_sink;
const char* const kFormat = "%s%s: %5d | %-8s| %08x %ld %u\n";

}  // namespace

int main() {
  // The longest line, at i = 199999, is 67 characters, so neither side truncates.
  char buf[256];
  const int loops = 200000;
  double ours = Best(
      [&](int i) {
        // The unsigned product wraps modulo 2^32, so i = 2 prints 3c6ef362.
        g_sink = g_sink + FormatBuf(buf, sizeof buf, kFormat, "/datos/", "FILE-I.IDF", i, "Partida",
                                    static_cast<unsigned>(i) * 2654435761u,
                                    static_cast<long>(i) * 1000003L, static_cast<unsigned>(i));
      },
      loops);
  double theirs = Best(
      [&](int i) {
        g_sink = g_sink + std::snprintf(buf, sizeof buf, kFormat, "/datos/", "FILE-I.IDF", i,
                                        "Partida", static_cast<unsigned>(i) * 2654435761u,
                                        static_cast<long>(i) * 1000003L, static_cast<unsigned>(i));
      },
      loops);
  // Both times cover the same number of calls, so the loop count cancels out.
  std::printf("figure format_buf_vs_snprintf %.3f\n", ours / theirs);
  return 0;
}
