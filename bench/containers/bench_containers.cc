// TBuffer::Expand of encoder output and the growth of the lists under long
// runs of additions. Prints each figure as "figure <name> <value>": times in
// milliseconds (best of several runs) and the ratios the budgets are set on:
//   expand_10x_over_1x            at most 12 (10 times the output)
//   expand_peak_over_output       about 1 (output + window + tables)
//   xlistint_append_8m_over_4m    at most 2.5
//   xfreelist_add_2m_over_1m      at most 2.5
//
// The budgeted ratios are taken in the steady state: the heap keeps what it
// frees (no separate mappings for large blocks, no trimming) and each size
// runs once untimed first. Otherwise the first touch of fresh pages
// by the kernel decides the figures (30-50 us a page on a loaded virtual
// machine), and glibc hands the smaller sizes warm memory of the previous run
// but maps and unmaps every block above 32 MB afresh, so that an 8 MB run
// would compare warm against a cold 80 MB one. For comparison,
// expand_10x_over_1x_cold times each size as the first run of fresh child
// processes, page faults included, and expand_decode_10x_over_1x times the
// decoder alone into a counting sink.
#include <benchmark/benchmark.h>
#include <malloc.h>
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
#include "foundation/lzw.h"
#include "foundation/xlist.h"
#include "foundation/xlistint.h"
#include "lzwenc/lzwenc.h"

namespace {

using velor::foundation::TBuffer;
using velor::foundation::TLzw;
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

// One untimed run, then the best of `runs`: the short runs (a few
// milliseconds) need many tries on a loaded machine.
double SteadyMs(const std::function<void()>& work, int runs = 5) {
  work();
  return BestMs(runs, work);
}

void ExpandOnce(const std::vector<std::uint8_t>& stream) {
  TBuffer b;
  b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
  b.Expand();
  benchmark::DoNotOptimize(b.Data());
}

double ExpandMs(const std::vector<std::uint8_t>& stream) {
  return SteadyMs([&stream] { ExpandOnce(stream); });
}

// The decoder alone: the bytes go to a sink that only counts them.
double DecodeMs(const std::vector<std::uint8_t>& stream) {
  return SteadyMs([&stream] {
    std::int64_t total = 0;
    TLzw lzw;
    lzw.onOutput = [&total](TLzw&, const std::uint8_t*, std::int32_t count) {
      total += count;
      return true;
    };
    lzw.DecodeFromBuffer(stream.data(), static_cast<std::int32_t>(stream.size()));
    benchmark::DoNotOptimize(total);
  });
}

// A value computed in a child process, handed back through a pipe; -1 when
// the child fails.
double InChild(const std::function<double()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    double value = work();
    if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double value = -1;
  if (read(fds[0], &value, sizeof value) != sizeof value) value = -1;
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return value;
}

// Makes the heap keep what it frees (no separate mappings for large blocks,
// no trimming), so that repeated runs meet the same warm memory at every size.
void KeepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
}

// The allocator's starting behaviour with fixed thresholds: large blocks are
// mappings of their own, grown by remapping and returned when freed.
void ReturnFreedMemory() {
  mallopt(M_MMAP_MAX, 65536);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

// The best of three Expand runs, each the first of a fresh child.
double ExpandColdMs(const std::vector<std::uint8_t>& stream) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i)
    best =
        std::min(best, InChild([&stream] { return BestMs(1, [&stream] { ExpandOnce(stream); }); }));
  return best;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Peak resident growth of one Expand over its output size, measured in a
// child so that nothing before it counts, with the heap returning what is
// freed: the figure shows what Expand holds, not what the heap keeps after a
// block moves (glibc's raised threshold leaves up to 32 MB of a moved block
// resident).
double ExpandPeakOverOutput(const std::vector<std::uint8_t>& stream, std::size_t output) {
  return InChild([&stream, output] {
    ReturnFreedMemory();
    TBuffer b;
    b.SetData(stream.data(), static_cast<std::uint32_t>(stream.size()));
    long before = StatusKb("VmRSS:");
    b.Expand();
    long peak = StatusKb("VmHWM:");
    return (peak - before) * 1024.0 / static_cast<double>(output);
  });
}

double AppendIntsMs(std::int32_t n) {
  return SteadyMs(
      [n] {
        XListInt list;
        for (std::int32_t i = 0; i < n; ++i) list.Append(i);
        benchmark::DoNotOptimize(list.Items());
      },
      31);
}

double AddObjectsMs(std::int32_t n) {
  static TObject item;
  return SteadyMs(
      [n] {
        XFreeList list;
        list.OwnsObjects = false;  // the same object in every slot: the list alone is timed
        for (std::int32_t i = 0; i < n; ++i) list.Add(&item);
        benchmark::DoNotOptimize(list.Count());
      },
      31);
}

}  // namespace

int main() {
  // The lists each in a child of their own, before anything else has used
  // the heap.
  auto steady = [](const std::function<double()>& work) {
    return InChild([&work] {
      KeepFreedMemory();
      return work();
    });
  };
  double a4 = steady([] { return AppendIntsMs(4000000); });
  double a8 = steady([] { return AppendIntsMs(8000000); });
  Figure("xlistint_append_4m_ms", a4);
  Figure("xlistint_append_8m_ms", a8);
  Figure("xlistint_append_8m_over_4m", a8 / a4);
  double f1 = steady([] { return AddObjectsMs(1000000); });
  double f2 = steady([] { return AddObjectsMs(2000000); });
  Figure("xfreelist_add_1m_ms", f1);
  Figure("xfreelist_add_2m_ms", f2);
  Figure("xfreelist_add_2m_over_1m", f2 / f1);

  // Both sizes lie well beyond the caches, so the ratio shows the growth of
  // the buffer and not the memory hierarchy.
  constexpr std::size_t kSmall = 8u << 20;
  std::string small = NoteText(kSmall, 1), large = NoteText(10 * kSmall, 2);
  std::vector<std::uint8_t> smallStream = velor::lzwenc::Encode(small);
  std::vector<std::uint8_t> largeStream = velor::lzwenc::Encode(large);
  // First, while no freed memory of earlier runs is around.
  Figure("expand_peak_over_output", ExpandPeakOverOutput(largeStream, large.size()));
  double c1 = ExpandColdMs(smallStream), c10 = ExpandColdMs(largeStream);
  Figure("expand_8m_cold_ms", c1);
  Figure("expand_80m_cold_ms", c10);
  Figure("expand_10x_over_1x_cold", c10 / c1);

  KeepFreedMemory();
  double d1 = DecodeMs(smallStream), d10 = DecodeMs(largeStream);
  Figure("expand_decode_10x_over_1x", d10 / d1);
  double t1 = ExpandMs(smallStream), t10 = ExpandMs(largeStream);
  Figure("expand_8m_ms", t1);
  Figure("expand_80m_ms", t10);
  Figure("expand_10x_over_1x", t10 / t1);
  Figure("expand_compression_ratio", static_cast<double>(large.size()) / largeStream.size());

  return 0;
}
