// Reads of a table built by inserting 10^6 random 10-byte keys with 100-byte
// records, so that the records lie in the record file in an order that has
// nothing to do with the key's. The engine (through its C API, an exclusive
// read-write handle, network mode off, 4096 cache slots of 4 KiB pages)
// against SQLite 3 (a WITHOUT ROWID table, journal off, one transaction) with
// the same cache memory: SQLite's page cache is the engine's index page cache
// and its record cache together.
//
// Figures (engine time / SQLite time, best of interleaved rounds):
//   engine.walk.random_order.1000000.vs_sqlite   one walk over every record
//       in key order (mode 4, then mode 6 to the end), each record read into
//       a buffer, against SQLite stepping SELECT ... ORDER BY key (goal <= 2)
//   engine.lookup.1000000.vs_sqlite_exclusive    10^5 point reads by key
//       against SQLite with locking_mode=EXCLUSIVE, the closer match to an
//       exclusive handle (goal <= 1)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "brix32.h"
#include "env.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 1000000;
constexpr int kKeyLength = 10;
constexpr int kRecordLength = 100;
// With kPageSize this makes an index page cache of 4096 * 4096 bytes, or 16 MiB.
constexpr int kCacheSlots = 4096;
constexpr int kPageSize = 4096;
constexpr int kLookups = 100000;
constexpr int kRounds = 3;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The i-th of n distinct keys, in a scrambled order.
std::uint32_t Scramble(std::uint32_t i, std::uint32_t n) {
  // The product is taken in 64 bits, as wrapping at 2^32 would break the one-to-one mapping. Keys
  // are distinct only while n shares no factor with the multiplier; that holds for 10^6, as the
  // multiplier is divisible by neither 2 nor 5. For n = 10^6, i = 1 gives 435761 and i = 2 gives
  // 871522.
  return static_cast<std::uint32_t>((std::uint64_t{i} * 2654435761u) % n);
}
// Writes a full record of kRecordLength bytes, key first, so `r` must have that much room even
// when only the key is wanted. Id 5 gives the key "0000000038" and a last byte of 5 * 31 + 99 =
// 254. Zero padding makes byte order equal to numeric order, and the terminator is not copied.
void Fill(std::uint8_t* r, std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%010u", id * 7u + 3u);
  std::memcpy(r, text, kKeyLength);
  for (int k = kKeyLength; k < kRecordLength; ++k) r[k] = static_cast<std::uint8_t>(id * 31 + k);
}

// Ends the process through std::exit, which does not unwind the stack, so the destructors of the
// Engine and Sqlite objects in main do not run.
[[noreturn]] void Fail(const char* what, int code) {
  std::fprintf(stderr, "bench_engine_reads: %s (%d)\n", what, code);
  std::exit(1);
}

// ---- engine ----

struct Engine {
  DbEnvironment* env = nullptr;
  DbHandle* h = nullptr;
  // Set by Build and handed to Sqlite::Build, so that both sides get the same amount of memory.
  std::size_t cache_bytes = 0;  // index page cache and record cache

  // Must run before Walk and Lookups, which use the handle it leaves open. The table is closed and
  // reopened after loading, while the environment stays the same throughout.
  void Build(const std::string& idf) {
    if (dbAllocEnv(&env, kCacheSlots, 0) != 0) Fail("dbAllocEnv", 0);
    cache_bytes = std::size_t{kCacheSlots} * kPageSize +
                  reinterpret_cast<velor::engine::DbEnvironment*>(env)->data_cache.capacity_bytes();
    DbFileSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.record_length = kRecordLength;
    spec.page_size = kPageSize;
    spec.key_count = 1;
    spec.keys[0].part_count = 1;
    spec.keys[0].parts[0] = DbKeyPart{0, kKeyLength, 0};
    h = dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec,
                     DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
    if (!h) Fail("dbCreateOpen", dbGetErrCode(env));
    std::uint8_t record[kRecordLength];
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      Fill(record, Scramble(i, kRecords));
      if (int code = dbIns(h, record, kRecordLength); code != 0) Fail("dbIns", code);
    }
    dbCloseFile(h);
    h = dbOpenFile(env, idf.c_str(), nullptr, nullptr, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
    if (!h) Fail("dbOpenFile", dbGetErrCode(env));
  }
  // Without a buffer it passes a null pointer and size 0, so the walk only positions and the sum
  // stays 0. With one, adding each record's last byte makes the result depend on the data read.
  std::uint64_t Walk(bool with_buffer) {
    std::uint8_t buffer[kRecordLength];
    std::uint8_t* into = with_buffer ? buffer : nullptr;
    const std::uint16_t size = with_buffer ? kRecordLength : 0;
    std::uint64_t sum = 0, count = 0;
    int code = dbReadRecord(h, 4, into, size, nullptr, 0, 0);
    for (; code == 0; code = dbReadRecord(h, 6, into, size, nullptr, 0, 0)) {
      if (with_buffer) sum += buffer[kRecordLength - 1];
      ++count;
    }
    // The loop stops at any nonzero code, so an error would look like the end. Only 17779 together
    // with the full count is accepted as a complete walk.
    if (code != 17779 || count != kRecords) Fail("walk", code);
    return sum;
  }
  // Each key asked for exists, because Scramble stays below kRecords and Build inserted every id
  // in that range; a failed read is therefore fatal. For i = 0 the id is Scramble(5) = 178805 and
  // the key "0001251638". The step of 13 shares no factor with 10^6, so the 10^5 keys are all
  // different.
  std::uint64_t Lookups() {
    std::uint8_t buffer[kRecordLength];
    std::uint64_t sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      std::uint8_t key[kRecordLength];
      Fill(key, Scramble(static_cast<std::uint32_t>(i) * 13u + 5u, kRecords));
      dbSetKeyOpaque(h, key, kKeyLength);
      if (int code = dbReadRecord(h, 0, buffer, kRecordLength, nullptr, 0, 0); code != 0)
        Fail("lookup", code);
      sum += buffer[kRecordLength - 1];
    }
    return sum;
  }
  // The handle is closed before the environment it was opened in.
  ~Engine() {
    if (h) dbCloseFile(h);
    if (env) dbFreeEnv(env);
  }
};

// ---- SQLite ----

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// The caller owns the statement and has to finalize it before closing the connection.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Fail(sql, 0);
  return st;
}

struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* walk = nullptr;
  sqlite3_stmt* get = nullptr;

  // Loads the same records in the same order as Engine::Build, then reopens the file and prepares
  // both read statements on the new connection.
  void Build(const std::string& path, std::size_t cache_bytes) {
    fs::remove(path);
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open", 0);
    Exec(db, "PRAGMA journal_mode=OFF");
    Exec(db, "PRAGMA synchronous=OFF");
    // A negative cache_size is a size in KiB, not a number of pages, hence the division by 1024.
    // The setting belongs to the connection, so it is repeated after the reopen.
    Exec(db, ("PRAGMA cache_size=-" + std::to_string(cache_bytes / 1024)).c_str());
    Exec(db, "CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID");
    // One transaction spans the whole load; otherwise each insert would commit by itself.
    Exec(db, "BEGIN");
    sqlite3_stmt* ins = Prepare(db, "INSERT INTO t VALUES (?, ?)");
    std::uint8_t record[kRecordLength];
    for (std::uint32_t i = 0; i < kRecords; ++i) {
      Fill(record, Scramble(i, kRecords));
      // SQLITE_STATIC means SQLite keeps the pointer without copying, so `record` must not change
      // until the step is done. The next Fill comes only after the reset.
      sqlite3_bind_blob(ins, 1, record, kKeyLength, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, record + kKeyLength, kRecordLength - kKeyLength, SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) Fail("insert", 0);
      sqlite3_reset(ins);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(ins);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open", 0);
    Exec(db, "PRAGMA journal_mode=OFF");
    Exec(db, ("PRAGMA cache_size=-" + std::to_string(cache_bytes / 1024)).c_str());
    walk = Prepare(db, "SELECT k, v FROM t ORDER BY k");
    get = Prepare(db, "SELECT k, v FROM t WHERE k = ?");
  }
  void Exclusive() {
    Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    Exec(db, "SELECT count(*) FROM t WHERE k = 'x'");  // takes the lock
  }
  std::uint64_t Walk() {
    std::uint64_t sum = 0, count = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      const auto* v = static_cast<const std::uint8_t*>(sqlite3_column_blob(walk, 1));
      // Both columns are copied out to match the engine filling a caller's buffer. The column
      // pointers are valid only until the next step or reset.
      std::uint8_t copy[kRecordLength];
      std::memcpy(copy, sqlite3_column_blob(walk, 0), kKeyLength);
      std::memcpy(copy + kKeyLength, v, kRecordLength - kKeyLength);
      sum += copy[kRecordLength - 1];
      ++count;
    }
    sqlite3_reset(walk);
    // The loop also ends on an error, which shows up here as a count that is too low.
    if (count != kRecords) Fail("sqlite walk", static_cast<int>(count));
    return sum;
  }
  // Looks up the same keys in the same order as Engine::Lookups, so the two sums cover the same
  // records.
  std::uint64_t Lookups() {
    std::uint64_t sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      std::uint8_t key[kRecordLength];
      Fill(key, Scramble(static_cast<std::uint32_t>(i) * 13u + 5u, kRecords));
      sqlite3_bind_blob(get, 1, key, kKeyLength, SQLITE_STATIC);
      if (sqlite3_step(get) != SQLITE_ROW) Fail("sqlite lookup", i);
      std::uint8_t copy[kRecordLength];
      std::memcpy(copy + kKeyLength, sqlite3_column_blob(get, 1), kRecordLength - kKeyLength);
      sum += copy[kRecordLength - 1];
      // The statement has to be reset before a new key can be bound to it.
      sqlite3_reset(get);
    }
    return sum;
  }
  // Statements go before the connection. Finalizing a null statement does nothing, so this also
  // works when Build never ran.
  ~Sqlite() {
    sqlite3_finalize(walk);
    sqlite3_finalize(get);
    if (db) sqlite3_close(db);
  }
};

// Runs `work` once and returns its seconds. Storing the sum in a volatile keeps the compiler from
// dropping the reads as unused.
template <typename Work>
double Timed(Work work) {
  const auto start = std::chrono::steady_clock::now();
  volatile std::uint64_t sink = work();
  (void)sink;
  return Seconds(start);
}

}  // namespace

int main() {
  const fs::path dir = velor::bench::ScratchDir("bench_engine_reads");
  dbSetNetwork(0);
  {
    // The inner block ends before remove_all, so both databases are closed by their destructors
    // before their files are deleted. The engine is built first because SQLite's cache size comes
    // from it.
    Engine engine;
    engine.Build((dir / "walk.idf").string());
    Sqlite sqlite;
    sqlite.Build((dir / "walk.sqlite").string(), engine.cache_bytes);

    // Warm: both files in the system's cache, both caches filled once.
    Timed([&] { return engine.Walk(true); });
    Timed([&] { return sqlite.Walk(); });
    double walk = 1e300, walk_sqlite = 1e300, positions = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      walk = std::min(walk, Timed([&] { return engine.Walk(true); }));
      walk_sqlite = std::min(walk_sqlite, Timed([&] { return sqlite.Walk(); }));
      positions = std::min(positions, Timed([&] { return engine.Walk(false); }));
    }
    std::printf("# walk: engine %.3f s (positioning only %.3f s), SQLite %.3f s\n", walk, positions,
                walk_sqlite);
    velor::bench::Figure("engine.walk.random_order.1000000.vs_sqlite", walk / walk_sqlite);

    // Switched on only after the walks, which therefore run under SQLite's default locking. One
    // untimed pass of lookups on each side then warms the caches again.
    sqlite.Exclusive();
    Timed([&] { return engine.Lookups(); });
    Timed([&] { return sqlite.Lookups(); });
    double lookup = 1e300, lookup_sqlite = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      lookup = std::min(lookup, Timed([&] { return engine.Lookups(); }));
      lookup_sqlite = std::min(lookup_sqlite, Timed([&] { return sqlite.Lookups(); }));
    }
    // Seconds for the whole pass become microseconds per lookup: 0.25 s over 10^5 lookups prints
    // as 2.50.
    std::printf("# lookup: engine %.2f us, SQLite (exclusive locking) %.2f us\n",
                lookup * 1e6 / kLookups, lookup_sqlite * 1e6 / kLookups);
    velor::bench::Figure("engine.lookup.1000000.vs_sqlite_exclusive", lookup / lookup_sqlite);
  }
  fs::remove_all(dir);
  return 0;
}
