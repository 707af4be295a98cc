// Reading duties in the Canary tariff (both records of every code) from the
// generator's full-size directory, as ratios within one run:
//   duties.walk.whole_over_half     a decoding walk of every FILE-D record
//                                   (mode 4, then 6) against the walk of
//                                   its first half (goal: at most 2.2: the
//                                   cost of a read does not grow with the
//                                   records read before it)
//   duties.walk.rss_whole_over_1k   resident size after the whole walk
//                                   against that after its first 1,000
//                                   reads (goal: at most 1.1: a read frees
//                                   what the one before built)
//   duties.decode.vs_parse          the TDBDer walk against an engine walk
//                                   of the same records plus ReadACode /
//                                   ReadACodeCAN of each (goal: at most 3)
//   duties.findkey.full.vs_sqlite   TDBDer::FindKey of every code with a
//                                   duty record, in a scrambled order, in
//                                   the peninsular tariff (the record read
//                                   and decoded) against SQLite reading the
//                                   same record bytes by code from a plain
//                                   table (WITHOUT ROWID, exclusive locking)
//                                   (goal: at most 2)
//   duties.findkey.first.vs_sqlite  the same reads made once each by a new
//                                   TDBDer a pass, so that no code's read
//                                   is helped by what an earlier read of it
//                                   kept, against the same SQLite reads
//                                   (goal: at most 2)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_figures.h"
#include "bench_resident.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffgen/tariffgen.h"
#include "ui/headless/headless.h"
#include "vask32.h"

namespace {

namespace fs = std::filesystem;
using namespace velor;

using bench::ResidentKb;

// Decoding walk of the first `limit` records (all when negative); returns
// the records read. `at` runs after every read with the count so far.
template <typename At>
int Walk(tariff::TDBDer& der, int limit, At at) {
  int read = 0;
  for (bool ok = der.ReadRecord(dblayer::kModeFirst); ok && read != limit;
       ok = der.ReadRecord(dblayer::kModeNext))
    at(++read);
  return read;
}

// The same records read by the engine alone, each parsed by vask32 with its
// Canary record.
int ParseWalk(int limit, ACode* ac) {
  dblayer::TDBVarRecord duty;
  duty.SetDB(tariff::DutyTable());
  duty.ShowErrors = false;
  tariff::TDBDerCan canary;
  canary.ShowErrors = false;
  duty.DB()->SelectKey(1);
  int read = 0;
  for (bool ok = duty.ReadRecord(dblayer::kModeFirst); ok && read != limit;
       ok = duty.ReadRecord(dblayer::kModeNext)) {
    ++read;
    const char* text = reinterpret_cast<const char*>(duty.Data());
    ReadACode(text, ac, 1, 7);
    tariff::TCodeKey key;
    std::memcpy(key, text, tariff::CodeKeyLen());
    if (canary.FindKey(key)) ReadACodeCAN(reinterpret_cast<const char*>(canary.Data()), ac);
  }
  return read;
}

// Every FILE-D record as (code key, record bytes), in a scrambled order.
std::vector<std::pair<std::string, std::string>> DutyRecords() {
  dblayer::TDBVarRecord duty;
  duty.SetDB(tariff::DutyTable());
  duty.ShowErrors = false;
  duty.DB()->SelectKey(1);
  std::vector<std::pair<std::string, std::string>> out;
  for (bool ok = duty.ReadRecord(dblayer::kModeFirst); ok;
       ok = duty.ReadRecord(dblayer::kModeNext)) {
    const char* text = reinterpret_cast<const char*>(duty.Data());
    out.emplace_back(std::string(text, static_cast<std::size_t>(tariff::CodeKeyLen())),
                     std::string(text, duty.LastLength()));
  }
  for (std::size_t i = 0; i < out.size(); ++i)
    std::swap(out[i], out[(i * 2654435761u) % out.size()]);
  return out;
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// The thread CPU time `work` takes, in ms.
template <typename Work>
double CpuMs(Work work) {
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  const double start = now();
  work();
  return now() - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// FindKey of every code against SQLite's keyed read of the same bytes, the
// median CPU times of interleaved turns; in ms per pass.
struct FindKeyTimes {
  double kept;    // one TDBDer over every pass
  double first;   // a new TDBDer each pass: every code's first read
  double sqlite;
};

FindKeyTimes FindKeyAgainstSqlite(const fs::path& dir) {
  const auto records = DutyRecords();
  sqlite3* db = nullptr;
  const std::string path = (dir / "duties.sqlite").string();
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
  Exec(db, "PRAGMA journal_mode=OFF");
  Exec(db, "CREATE TABLE d (code BLOB PRIMARY KEY, rec BLOB) WITHOUT ROWID");
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO d VALUES (?, ?)", -1, &ins, nullptr);
  for (const auto& [code, bytes] : records) {
    sqlite3_bind_blob(ins, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
    sqlite3_bind_blob(ins, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) std::exit(1);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT rec FROM d WHERE code = ?", -1, &get, nullptr);
  std::vector<char> copy(65536);
  auto sqlite_pass = [&] {
    for (const auto& [code, bytes] : records) {
      sqlite3_bind_blob(get, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
      if (sqlite3_step(get) != SQLITE_ROW) std::exit(1);
      std::memcpy(copy.data(), sqlite3_column_blob(get, 0),
                  static_cast<std::size_t>(sqlite3_column_bytes(get, 0)));
      sqlite3_reset(get);
    }
  };
  tariff::SetCanaryMode(false);
  tariff::TDBDer der;
  auto engine_pass = [&] {
    for (const auto& [code, bytes] : records)
      if (!der.FindKey(code.c_str())) std::exit(1);
  };
  auto first_pass = [&] {
    tariff::TDBDer fresh;
    for (const auto& [code, bytes] : records)
      if (!fresh.FindKey(code.c_str())) std::exit(1);
  };
  engine_pass();
  sqlite_pass();
  // Thread CPU time: a shared machine's other work does not count. Each
  // side's figure is the median of its interleaved turns.
  std::vector<double> ours_turns, first_turns, theirs_turns;
  for (int turn = 0; turn < 9; ++turn) {
    ours_turns.push_back(CpuMs(engine_pass));
    first_turns.push_back(CpuMs(first_pass));
    theirs_turns.push_back(CpuMs(sqlite_pass));
  }
  const double ours = Median(ours_turns), first = Median(first_turns),
               theirs = Median(theirs_turns);
  tariff::SetCanaryMode(true);
  sqlite3_finalize(get);
  sqlite3_close(db);
  std::printf("# findkey: %zu codes, engine %.2f us (first reads %.2f us), SQLite %.2f us a code\n",
              records.size(), ours * 1e3 / records.size(), first * 1e3 / records.size(),
              theirs * 1e3 / records.size());
  return {ours, first, theirs};
}

}  // namespace

int main() {
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_duties");
  tariffgen::Options full;
  full.lines = 20000;
  tariffbuild::BuildDirectory(
      tariffsrc::LoadSourceText(tariffgen::GenerateSource(full), "generated"),
      (dir / "full").string());
  tariff::OpenDatabase(((dir / "full").string() + "/").c_str());
  tariff::SetCanaryMode(true);
  tariff::TDBDer::SetShowErrors(false);
  tariff::TCustomDesc::SetShowErrors(false);

  // Resident size: a first walk, measured after 1,000 reads and at its end.
  long rss_1k = 0;
  int total = 0;
  {
    tariff::TDBDer der;
    total = Walk(der, -1, [&](int n) {
      if (n == 1000) rss_1k = ResidentKb();
    });
  }
  const long rss_whole = ResidentKb();

  // The three walks take turns, so a busy machine slows them alike; each
  // figure is the best of its turns.
  const int half = total / 2;
  ACode* ac = ACodeAlloc(0);
  double whole_ms = 1e300, half_ms = 1e300, parse_ms = 1e300;
  for (int turn = 0; turn < 7; ++turn) {
    whole_ms = std::min(whole_ms, bench::BestMs(1, [&] {
                          tariff::TDBDer der;
                          Walk(der, -1, [](int) {});
                        }));
    half_ms = std::min(half_ms, bench::BestMs(1, [&] {
                         tariff::TDBDer der;
                         Walk(der, half, [](int) {});
                       }));
    parse_ms = std::min(parse_ms, bench::BestMs(1, [&] { ParseWalk(-1, ac); }));
  }
  ACodeFree(ac);
  const FindKeyTimes findkey = FindKeyAgainstSqlite(dir);

  tariff::CloseDatabase();
  fs::remove_all(dir);
  std::printf("records %d\n", total);
  bench::Figure("duties.walk.whole_over_half", whole_ms / half_ms);
  bench::Figure("duties.walk.rss_whole_over_1k", static_cast<double>(rss_whole) / rss_1k);
  bench::Figure("duties.decode.vs_parse", whole_ms / parse_ms);
  bench::Figure("duties.findkey.full.vs_sqlite", findkey.kept / findkey.sqlite);
  bench::Figure("duties.findkey.first.vs_sqlite", findkey.first / findkey.sqlite);
  return 0;
}
