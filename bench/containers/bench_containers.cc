// TBuffer::Expand of encoder output and the growth of the lists under long
// runs of additions. Prints each figure as "figure <name> <value>": times in
// milliseconds (best of several runs) and the ratios the budgets are set on:
//   expand_10x_over_1x            at most 12 (10 times the output)
//   expand_peak_over_output       about 1 (output + window + tables)
//   xlistint_append_8m_over_4m    at most 2.5
//   xfreelist_add_2m_over_1m      at most 2.5
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "foundation/buffer.h"
#include "foundation/xlist.h"
#include "foundation/xlistint.h"
#include "lzwenc/lzwenc.h"

namespace {

using velor::foundation::TBuffer;
using velor::foundation::TObject;
using velor::foundation::XFreeList;
using velor::foundation::XListInt;

using velor::bench::BestMs;
using velor::bench::Figure;

// Text with the repetition of real notes: words drawn from a small
// vocabulary, so the stream compresses and resets as real data does.
std::string NoteText(std::size_t bytes, unsigned seed) {
  static const char* const kWords[] = {
      "mercancias", "partida",   "capitulo",  "de",   "la",   "los",        "excepto", "animales",
      "vivos",      "productos", "incluidos", "nota", "\r\n", "subpartida", "y"};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, 14);
  std::string s;
  while (s.size() < bytes) {
    s += kWords[pick(rng)];
    s += ' ';
  }
  s.resize(bytes);
  return s;
}

double ExpandMs(const std::vector<std::uint8_t>& stream) {
  return BestMs(3, [&stream] {
    TBuffer b;
    b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
    b.Expand();
    benchmark::DoNotOptimize(b.Data());
  });
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Peak resident growth of one Expand over its output size, measured in a
// child so that nothing before it counts.
double ExpandPeakOverOutput(const std::vector<std::uint8_t>& stream, std::size_t output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    TBuffer b;
    b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
    long before = StatusKb("VmRSS:");
    b.Expand();
    long peak = StatusKb("VmHWM:");
    double ratio = (peak - before) * 1024.0 / static_cast<double>(output);
    if (write(fds[1], &ratio, sizeof ratio) != sizeof ratio) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double ratio = -1;
  if (read(fds[0], &ratio, sizeof ratio) != sizeof ratio) ratio = -1;
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return ratio;
}

double AppendIntsMs(std::int32_t n) {
  return BestMs(3, [n] {
    XListInt list;
    for (std::int32_t i = 0; i < n; ++i) list.Append(i);
    benchmark::DoNotOptimize(list.Items());
  });
}

double AddObjectsMs(std::int32_t n) {
  static TObject item;
  return BestMs(3, [n] {
    XFreeList list;
    list.OwnsObjects = false;  // the same object in every slot: the list alone is timed
    for (std::int32_t i = 0; i < n; ++i) list.Add(&item);
    benchmark::DoNotOptimize(list.Count());
  });
}

}  // namespace

int main() {
  // Both sizes lie well beyond the caches, so the ratio shows the growth of
  // the buffer and not the memory hierarchy.
  constexpr std::size_t kSmall = 8u << 20;
  std::string small = NoteText(kSmall, 1), large = NoteText(10 * kSmall, 2);
  std::vector<std::uint8_t> smallStream = velor::lzwenc::Encode(small);
  std::vector<std::uint8_t> largeStream = velor::lzwenc::Encode(large);
  double t1 = ExpandMs(smallStream), t10 = ExpandMs(largeStream);
  Figure("expand_8m_ms", t1);
  Figure("expand_80m_ms", t10);
  Figure("expand_10x_over_1x", t10 / t1);
  Figure("expand_compression_ratio", static_cast<double>(large.size()) / largeStream.size());
  Figure("expand_peak_over_output", ExpandPeakOverOutput(largeStream, large.size()));

  double a4 = AppendIntsMs(4000000), a8 = AppendIntsMs(8000000);
  Figure("xlistint_append_4m_ms", a4);
  Figure("xlistint_append_8m_ms", a8);
  Figure("xlistint_append_8m_over_4m", a8 / a4);

  double f1 = AddObjectsMs(1000000), f2 = AddObjectsMs(2000000);
  Figure("xfreelist_add_1m_ms", f1);
  Figure("xfreelist_add_2m_ms", f2);
  Figure("xfreelist_add_2m_over_1m", f2 / f1);
  return 0;
}
