// A walk over a whole table through the record classes against a bare loop
// of the same engine calls, for a fixed-record and a variable-record table of
// 10^5 records each (built here through the engine). Figures (ratios of the
// best of several runs; goal at most 1.3):
//   dblayer.fix.read_all.vs_engine   TDBFixRecord first/next walk
//   dblayer.var.read_all.vs_engine   TDBVarRecord first/next walk
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_figures.h"
#include "brix32.h"
#include "dblayer/db.h"
#include "dblayer/record.h"

namespace {

using namespace velor::dblayer;
using velor::bench::Figure;

constexpr int kRecords = 100000;
constexpr int kRuns = 7;
constexpr std::uint16_t kFixLength = 64;

// The best times of `a` and `b`, run alternately, so that both see the same
// state of the machine.
std::pair<double, double> BestOfBoth(const std::function<void()>& a,
                                     const std::function<void()>& b) {
  double best_a = 1e300, best_b = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    best_a = std::min(best_a, velor::bench::BestMs(1, a));
    best_b = std::min(best_b, velor::bench::BestMs(1, b));
  }
  return {best_a, best_b};
}

std::unique_ptr<TDBSpec> FixSpec() {
  auto spec = std::make_unique<TDBSpec>();
  spec->SetRecordLength(kFixLength);
  spec->AddKey("CODE", 0, 0, 12);
  spec->AddKey("NAME", kKeyDuplicates, 12, 30);
  return spec;
}

std::unique_ptr<TDBSpec> VarSpec() {
  auto spec = std::make_unique<TDBSpec>();
  spec->SetRecordLength(12);
  spec->AddKey("CODE", 0, 0, 12);
  return spec;
}

// Creates the table and inserts kRecords records made by `make`.
void Build(const std::string& path, TDBSpec& spec, std::string (*make)(int)) {
  DbEnvironment* env = nullptr;
  dbAllocEnv(&env, 256, 0);
  if (dbCreateFiles(env, path.c_str(), nullptr, 0, spec.BuildFileSpec()) != 0) std::abort();
  DbHandle* h = dbOpenFile(env, path.c_str(), nullptr, spec.BuildFileSpec(),
                           DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  if (!h) std::abort();
  for (int i = 0; i < kRecords; ++i) {
    std::string r = make(i);
    if (dbIns(h, r.data(), static_cast<std::uint16_t>(r.size())) != 0) std::abort();
  }
  dbCloseFile(h);
  dbFreeEnv(env);
}

std::string FixRow(int i) {
  std::string r(kFixLength, '\0');
  std::snprintf(r.data(), 13, "%010d", (i * 7919) % kRecords);
  std::snprintf(r.data() + 12, 31, "NOMBRE %d", i % 977);
  return r;
}

std::string VarRow(int i) {
  std::string r(12, '\0');
  std::snprintf(r.data(), 13, "%010d", (i * 7919) % kRecords);
  r.append(20 + (i * 37) % 300, static_cast<char>('a' + i % 26));
  return r;
}

class FixRec : public TDBFixRecord {
 public:
  explicit FixRec(TDB* db) {
    SetDB(db);
    SetBuffer(row, sizeof row);
  }
  char row[kFixLength];
};

class VarRec : public TDBVarRecord {
 public:
  explicit VarRec(TDB* db) { SetDB(db); }
};

}  // namespace

int main() {
  std::string dir = std::filesystem::temp_directory_path() / "bench_dblayer_XXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  auto fix_spec = FixSpec();
  auto var_spec = VarSpec();
  Build(dir + "/FIX.IDF", *fix_spec, FixRow);
  Build(dir + "/VAR.IDF", *var_spec, VarRow);

  dbInitSession(0);
  TDB* fix = dbFOpen(dir.c_str(), "FIX.IDF", FixSpec);
  TDB* var = dbFOpen(dir.c_str(), "VAR.IDF", VarSpec);
  long sink = 0;

  // Fixed records: the layer's walk, then the same reads made bare.
  FixRec fix_rec(fix);
  auto [fix_layer, fix_bare] = BestOfBoth(
      [&] {
        int n = 0;
        for (bool ok = fix_rec.ReadRecord(kModeFirst); ok; ok = fix_rec.ReadRecord(kModeNext)) ++n;
        sink += n;
      },
      [&] {
        char row[kFixLength];
        std::uint16_t length = 0;
        int n = 0;
        DbHandle* h = fix->Handle();
        for (std::int32_t code =
                 dbReadRecord(h, kModeFirst, row, sizeof row, &length, 0, sizeof row);
             code == 0; code = dbReadRecord(h, kModeNext, row, sizeof row, &length, 0, sizeof row))
          ++n;
        sink += n;
      });

  // Variable records: the positioning read, then the mode-10 read of that
  // length into a reused buffer.
  VarRec var_rec(var);
  auto [var_layer, var_bare] = BestOfBoth(
      [&] {
        int n = 0;
        for (bool ok = var_rec.ReadRecord(kModeFirst); ok; ok = var_rec.ReadRecord(kModeNext)) ++n;
        sink += n;
      },
      [&] {
        std::vector<std::uint8_t> buffer(1024);
        std::uint16_t length = 0;
        int n = 0;
        DbHandle* h = var->Handle();
        for (std::int32_t code = dbReadRecord(h, kModeFirst, nullptr, 0, &length, 0, 0); code == 0;
             code = dbReadRecord(h, kModeNext, nullptr, 0, &length, 0, 0)) {
          if (buffer.size() < length + 1u) buffer.resize(length + 1u);
          if (dbReadRecord(h, kModeReread, buffer.data(), static_cast<std::uint16_t>(length + 1),
                           nullptr, 0, length) != 0)
            break;
          ++n;
        }
        sink += n;
      });

  if (sink != 4L * kRuns * kRecords) std::fprintf(stderr, "walks read %ld records\n", sink);
  std::printf(
      "# fixed walk: layer %.1f ms, engine %.1f ms; variable walk: layer %.1f ms, "
      "engine %.1f ms\n",
      fix_layer, fix_bare, var_layer, var_bare);
  Figure("dblayer.fix.read_all.vs_engine", fix_layer / fix_bare);
  Figure("dblayer.var.read_all.vs_engine", var_layer / var_bare);
  delete Session();
  std::filesystem::remove_all(dir);
  return 0;
}
