// The engine against SQLite on one table: n records with a 12-byte chained
// key and an 11-byte unique key, n = 10^4, 10^5, 10^6. Each side builds the
// table (engine: an exclusive handle, write-out included; SQLite: one
// transaction, journal_mode DELETE, synchronous off, an index on each key),
// then, after an untimed warm-up pass, runs point lookups on the unique key,
// prefix range walks on the chained key and a full scan in unique-key order,
// reading every record it reaches. Both have the same cache memory: SQLite's
// page cache is as large as the engine's index page cache (4096 pages of 2048
// bytes, 8 MiB) and its data-file cache (8 MiB) together, 16 MiB.
//
// Figures (engine time / SQLite time):
//   engine.<op>.<n>.vs_sqlite   op = build, lookup, range, scan (goal <= 1.0)
//   engine.lookup.1000000.misses_per_lookup_vs_sqlite   reads from the OS per
//                               lookup at 10^6, engine over SQLite (its page
//                               cache misses), same memory (goal <= 1.0)
//   engine.build.100000.syscalls_per_insert   system calls of the engine's
//                               file layer per insert of the 10^5 build, the
//                               close's write-out included (goal < 0.1)
//   engine.build_scale          engine build at 10^6 over 10^5 (goal <= 12)
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench_engine_table.h"
#include "bench_figures.h"
#include "brix32.h"
#include "codes.h"
#include "dtf_io.h"
#include "env.h"
#include "handle.h"
#include "idf_open.h"
#include "key_compare.h"
#include "record_write.h"
#include "tree_search.h"
#include "fault/fault.h"

namespace e = velor::engine;

namespace {

using namespace velor::bench::table;

constexpr int kLookups = 20000;
constexpr int kRanges = 2000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Times {
  double build = 0, lookup = 0, range = 0, scan = 0;
  double lookup_reads = 0;  // reads from the OS during the timed lookups
  double build_calls = 0;   // engine: file-layer system calls of the build
};

namespace fault = velor::fault;

int SystemCalls() {
  int calls = 0;
  for (int op = 0; op < static_cast<int>(fault::Op::kCount); ++op)
    calls += fault::Calls(static_cast<fault::Op>(op));
  return calls;
}

// ---- engine ----

struct Engine {
  e::DbEnvironment* env = nullptr;
  e::DbHandle* h = nullptr;
  std::uint8_t buffer[kRecordLength];

  void Read(const DtfPosition& at) {
    DtfPosition pos = at;
    if (h->ops.read(h->dtf, &pos, std::span<std::uint8_t>(buffer), 0, 0) != 0) std::abort();
  }
  std::uint64_t Lookups(std::uint32_t n, int count) {
    std::uint64_t sum = 0;
    e::DbCursor c{};
    e::KeyBuffer key{};
    for (int i = 0; i < count; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%011u", Scramble(static_cast<std::uint32_t>(i) * 7, n));
      std::memcpy(key.data(), text, 11);
      if (e::SearchTree(h, c, 1, e::kModeEqual, {&key, 11}) != 0) std::abort();
      Read(c.current);
      sum += buffer[30];
    }
    return sum;
  }
  std::uint64_t Ranges(std::uint32_t n, int count) {
    std::uint64_t sum = 0;
    e::DbCursor c{};
    e::KeyBuffer key{};
    for (int i = 0; i < count; ++i) {
      // Every code whose first 8 bytes match: 10 codes, 80 records.
      char text[16];
      std::snprintf(text, sizeof text, "C%07u", Scramble(static_cast<std::uint32_t>(i), n / 80));
      std::memcpy(key.data(), text, 8);
      const e::SearchKey s{&key, 8};
      for (std::int32_t code = e::SearchTree(h, c, 0, e::kModePrefix, s); code == 0;
           code = e::MoveCursor(h, c, 0, e::kModeNextPrefix, s)) {
        Read(c.current);
        sum += buffer[30];
      }
    }
    return sum;
  }
  std::uint64_t Scan() {
    std::uint64_t sum = 0;
    e::DbCursor c{};
    const e::KeyBuffer none{};
    for (std::int32_t code = e::SearchTree(h, c, 1, e::kModeFirst, {&none, 0}); code == 0;
         code = e::MoveCursor(h, c, 1, e::kModeNext, {&none, 0})) {
      Read(c.current);
      sum += buffer[30];
    }
    return sum;
  }
};

Times RunEngine(const std::string& dir, std::uint32_t n) {
  Times t;
  Engine eng;
  eng.env = AllocEnv();
  const std::string idf = dir + "/bench.idf";
  std::filesystem::remove(dir + "/bench.dtf");
  auto start = std::chrono::steady_clock::now();
  fault::Reset();
  BuildWithEngine(eng.env, idf, n);
  t.build = Seconds(start);
  t.build_calls = SystemCalls();

  eng.h = e::dbOpenFile(eng.env, idf.c_str(), nullptr, nullptr, 5);
  if (!eng.h) std::abort();
  volatile std::uint64_t sink = eng.Lookups(n, kLookups);
  fault::Reset();
  start = std::chrono::steady_clock::now();
  sink = sink + eng.Lookups(n, kLookups);
  t.lookup = Seconds(start);
  t.lookup_reads = fault::Calls(fault::Op::kRead);
  sink = sink + eng.Ranges(n, kRanges);
  start = std::chrono::steady_clock::now();
  sink = sink + eng.Ranges(n, kRanges);
  t.range = Seconds(start);
  sink = sink + eng.Scan();
  start = std::chrono::steady_clock::now();
  sink = sink + eng.Scan();
  t.scan = Seconds(start);
  e::dbCloseFile(eng.h);
  e::dbFreeEnv(eng.env);
  return t;
}

// ---- SQLite ----

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

std::uint64_t Consume(sqlite3_stmt* st) {
  std::uint64_t sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const void* blob = sqlite3_column_blob(st, 2);
    if (blob && sqlite3_column_bytes(st, 2) > 7) sum += static_cast<const std::uint8_t*>(blob)[7];
  }
  sqlite3_reset(st);
  return sum;
}

Times RunSqlite(const std::string& dir, std::uint32_t n) {
  Times t;
  const std::string path = dir + "/bench.sqlite";
  std::filesystem::remove(path);
  auto start = std::chrono::steady_clock::now();
  BuildWithSqlite(path, n);
  t.build = Seconds(start);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  SqliteSettings(db);
  sqlite3_stmt* get = Prepare(db, "SELECT code, uniq, payload FROM t WHERE uniq = ?");
  sqlite3_stmt* range =
      Prepare(db, "SELECT code, uniq, payload FROM t WHERE code >= ? AND code < ? ORDER BY code");
  sqlite3_stmt* scan = Prepare(db, "SELECT code, uniq, payload FROM t ORDER BY uniq");
  auto lookups = [&] {
    std::uint64_t sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%011u", Scramble(static_cast<std::uint32_t>(i) * 7, n));
      sqlite3_bind_blob(get, 1, text, 11, SQLITE_TRANSIENT);
      sum += Consume(get);
    }
    return sum;
  };
  auto ranges = [&] {
    std::uint64_t sum = 0;
    for (int i = 0; i < kRanges; ++i) {
      const std::uint32_t v = Scramble(static_cast<std::uint32_t>(i), n / 80);
      char lo[16], hi[16];
      std::snprintf(lo, sizeof lo, "C%07u", v);
      std::snprintf(hi, sizeof hi, "C%07u", v + 1);
      sqlite3_bind_blob(range, 1, lo, 8, SQLITE_TRANSIENT);
      sqlite3_bind_blob(range, 2, hi, 8, SQLITE_TRANSIENT);
      sum += Consume(range);
    }
    return sum;
  };
  volatile std::uint64_t sink = lookups();
  int misses = 0, highest = 0;
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
  start = std::chrono::steady_clock::now();
  sink = sink + lookups();
  t.lookup = Seconds(start);
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
  t.lookup_reads = misses;
  sink = sink + ranges();
  start = std::chrono::steady_clock::now();
  sink = sink + ranges();
  t.range = Seconds(start);
  sink = sink + Consume(scan);
  start = std::chrono::steady_clock::now();
  sink = sink + Consume(scan);
  t.scan = Seconds(start);
  sqlite3_finalize(get);
  sqlite3_finalize(range);
  sqlite3_finalize(scan);
  sqlite3_close(db);
  return t;
}

void Ratio(const char* op, std::uint32_t n, double engine, double sqlite) {
  const std::string name = std::string("engine.") + op + "." + std::to_string(n) + ".vs_sqlite";
  velor::bench::Figure(name.c_str(), engine / sqlite);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_upd_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  e::NetworkMode = 0;
  Times engine[3];
  const std::uint32_t sizes[3] = {10000, 100000, 1000000};
  for (int s = 0; s < 3; ++s) {
    const std::uint32_t n = sizes[s];
    engine[s] = RunEngine(dir, n);
    const Times sqlite = RunSqlite(dir, n);
    Ratio("build", n, engine[s].build, sqlite.build);
    Ratio("lookup", n, engine[s].lookup, sqlite.lookup);
    Ratio("range", n, engine[s].range, sqlite.range);
    Ratio("scan", n, engine[s].scan, sqlite.scan);
    if (n == 1000000)
      velor::bench::Figure("engine.lookup.1000000.misses_per_lookup_vs_sqlite",
                           engine[s].lookup_reads / std::max(1.0, sqlite.lookup_reads));
    if (n == 100000)
      velor::bench::Figure("engine.build.100000.syscalls_per_insert", engine[s].build_calls / n);
  }
  velor::bench::Figure("engine.build_scale", engine[2].build / engine[1].build);
  std::filesystem::remove_all(dir);
  return 0;
}
