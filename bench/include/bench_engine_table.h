// The table the engine benchmarks build with the engine and with SQLite: n
// records of 48 bytes with a 12-byte chained key (codes shared by runs of 8
// records) and an 11-byte unique key, inserted in a scrambled order. Both
// sides get the same cache memory: the engine 4096 index-page slots and an
// 8 MiB data-file cache, SQLite a 16 MiB page cache.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brix32.h"
#include "dtf_io.h"
#include "env.h"
#include "idf_open.h"
#include "record_write.h"

namespace velor::bench::table {

namespace e = velor::engine;

inline constexpr int kRecordLength = 48;                // [0,12) code, [12,23) unique, payload
inline constexpr int kCacheSlots = 4096;                // x 2048-byte index pages: 8 MiB
inline constexpr std::size_t kDataCacheKiB = 8 * 1024;  // the engine's data-file cache
inline constexpr std::size_t kCacheKiB = kCacheSlots * 2 + kDataCacheKiB;  // SQLite's

// Record i of n: unique keys in a scrambled order, so that inserts are random.
inline std::uint32_t Scramble(std::uint32_t i, std::uint32_t n) {
  return static_cast<std::uint32_t>((std::uint64_t{i} * 2654435761u) % n);
}

inline void Fill(std::uint8_t* r, std::uint32_t id) {
  std::memset(r, 0, kRecordLength);
  char text[32];
  std::snprintf(text, sizeof text, "C%08u000", id / 8);
  std::memcpy(r, text, 12);
  std::snprintf(text, sizeof text, "%011u", id);
  std::memcpy(r + 12, text, 11);
  for (int k = 23; k < kRecordLength; ++k) r[k] = static_cast<std::uint8_t>(id + k);
}

inline DbFileSpec Spec() {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = kRecordLength;
  spec.page_size = 2048;
  spec.key_count = 2;
  spec.keys[0].part_count = 1;
  spec.keys[0].flags = 1;
  spec.keys[0].parts[0] = {0, 12, 0};
  spec.keys[1].part_count = 1;
  spec.keys[1].parts[0] = {12, 11, 0};
  return spec;
}

// Builds the table as `idf` and its data file (which must not exist) in
// `env`, through an exclusive handle, the close's write-out included.
inline void BuildWithEngine(e::DbEnvironment* env, const std::string& idf, std::uint32_t n) {
  const DbFileSpec spec = Spec();
  e::DbHandle* h = e::dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec, 9);
  if (!h) std::abort();
  std::uint8_t record[kRecordLength];
  for (std::uint32_t i = 0; i < n; ++i) {
    Fill(record, Scramble(i, n));
    if (e::dbIns(h, record, kRecordLength) != 0) std::abort();
  }
  e::dbCloseFile(h);
}

// An environment with the table's cache memory (4096 slots, 8 MiB of data
// cache).
inline e::DbEnvironment* AllocEnv() {
  e::DbEnvironment* env = nullptr;
  if (e::dbAllocEnv(&env, kCacheSlots, 0) != 0) std::abort();
  e::SetDataCacheBytes(env, kDataCacheKiB * 1024);
  return env;
}

inline void SqliteExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    std::abort();
  }
}

inline void SqliteSettings(sqlite3* db) {
  SqliteExec(db, "PRAGMA journal_mode=DELETE");
  SqliteExec(db, "PRAGMA synchronous=OFF");
  SqliteExec(db, ("PRAGMA cache_size=-" + std::to_string(kCacheKiB)).c_str());
}

// Builds the table as the SQLite database `path` (which must not exist): one
// transaction, an index on each key, open to close.
inline void BuildWithSqlite(const std::string& path, std::uint32_t n) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  SqliteSettings(db);
  SqliteExec(db, "CREATE TABLE t (code BLOB, uniq BLOB, payload BLOB)");
  SqliteExec(db, "CREATE INDEX t_code ON t (code)");
  SqliteExec(db, "CREATE UNIQUE INDEX t_uniq ON t (uniq)");
  SqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &ins, nullptr) != SQLITE_OK)
    std::abort();
  std::uint8_t record[kRecordLength];
  for (std::uint32_t i = 0; i < n; ++i) {
    Fill(record, Scramble(i, n));
    sqlite3_bind_blob(ins, 1, record, 12, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, record + 12, 11, SQLITE_STATIC);
    sqlite3_bind_blob(ins, 3, record + 23, kRecordLength - 23, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  SqliteExec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace velor::bench::table
