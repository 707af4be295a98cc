// What a new environment costs, and the build of a small table that pays
// it, each measured in a process of its own (forked per run, so every run
// meets the memory as a program starting up does) as CPU time, user and
// system, the median of interleaved runs.
//
// Figures:
//   engine.alloc.4096_over_32   dbAllocEnv with 4096 cache slots against
//                               dbAllocEnv with 32 (goal: at most 2.0: the
//                               slots' buffers come with use)
//   engine.build.10000.4096_slots.vs_sqlite
//                               the table of bench_engine_table.h built with
//                               10,000 records from dbAllocEnv (4096 slots)
//                               to dbFreeEnv, against SQLite building it with
//                               its 16 MiB cache from open to close (goal:
//                               at most 1.0)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_engine_table.h"
#include "bench_figures.h"
#include "bench_scratch.h"

namespace {

namespace e = velor::engine;
namespace table = velor::bench::table;

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Run {
  double cpu_ms = 0;
  long faults = 0;  // minor page faults
};

// `work` in a forked child: its CPU time and page faults.
Run InChild(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(fds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const double start = CpuMs();
    work();
    Run run{CpuMs() - start, 0};
    getrusage(RUSAGE_SELF, &after);
    run.faults = after.ru_minflt - before.ru_minflt;
    if (write(fds[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Run run;
  const bool got = read(fds[0], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return run;
}

struct Series {
  std::vector<double> ms;
  std::vector<long> faults;
  void Add(const Run& r) {
    ms.push_back(r.cpu_ms);
    faults.push_back(r.faults);
  }
  template <typename T>
  static T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double MedianMs() const { return Median(ms); }
  long MedianFaults() const { return Median(faults); }
};

void AllocEnv(int slots) {
  e::DbEnvironment* env = nullptr;
  if (e::dbAllocEnv(&env, slots, 0) != 0) std::abort();
}

}  // namespace

int main() {
  e::NetworkMode = 0;
  const std::filesystem::path dir = velor::bench::ScratchDir("bench_engine_env");
  const std::string idf = (dir / "bench.idf").string();
  const std::string dtf = (dir / "bench.dtf").string();
  const std::string sqlite = (dir / "bench.sqlite").string();
  constexpr std::uint32_t kRecords = 10000;

  Series small, large;
  for (int turn = 0; turn < 21; ++turn) {
    small.Add(InChild([] { AllocEnv(32); }));
    large.Add(InChild([] { AllocEnv(table::kCacheSlots); }));
  }
  std::printf("# dbAllocEnv: 32 slots %.3f ms, %ld faults; 4096 slots %.3f ms, %ld faults\n",
              small.MedianMs(), small.MedianFaults(), large.MedianMs(), large.MedianFaults());

  Series engine, theirs;
  for (int turn = 0; turn < 9; ++turn) {
    std::filesystem::remove(dtf);
    engine.Add(InChild([&] {
      e::DbEnvironment* env = table::AllocEnv();
      table::BuildWithEngine(env, idf, kRecords);
      e::dbFreeEnv(env);
    }));
    std::filesystem::remove(sqlite);
    theirs.Add(InChild([&] { table::BuildWithSqlite(sqlite, kRecords); }));
  }
  std::printf("# build of %u: engine %.2f ms, %ld faults; SQLite %.2f ms, %ld faults\n", kRecords,
              engine.MedianMs(), engine.MedianFaults(), theirs.MedianMs(), theirs.MedianFaults());
  std::filesystem::remove_all(dir);

  velor::bench::Figure("engine.alloc.4096_over_32", large.MedianMs() / small.MedianMs());
  velor::bench::Figure("engine.build.10000.4096_slots.vs_sqlite",
                       engine.MedianMs() / theirs.MedianMs());
  return 0;
}
