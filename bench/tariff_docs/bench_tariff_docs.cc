// The additional-code note and the tariff report, as ratios within one run:
//   codadd.load.scale10      TNotaCodAdd.Load with 10x the items and cells
//                            against 1x (budget: at most 12)
//   report.e10x_over_e1x     BuildInforme with FILE-E grown 10x by records
//                            of other chapters against the sample's FILE-E
//                            (budget: at most 1.5: look-ups, not scans)
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/informe.h"
#include "tariff/tests/mapcodaddsource.h"
#include "tariff/notacodadd.h"
#include "tariffbuild/tariffbuild.h"
#include "ui/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace velor;
using namespace velor::tariff;

// A table of `items` items, every tenth with a two-dimensional table of
// `side` x `side` cells.
std::unique_ptr<MapCodAddSource> Tables(int items, int side) {
  auto source = std::make_unique<MapCodAddSource>();
  std::string body;
  for (int i = 0; i < items; ++i) {
    char head[64];
    // The tenth items carry the number i / 10, the same one under which the last loop stores a
    // table: item 30 gets the head @0003(A) and the table CAMCX0003.
    if (i % 10 == 0)
      std::snprintf(head, sizeof head, "@%04d(A)  #", i / 10);
    else
      std::snprintf(head, sizeof head, "@A%03d     |(1)|1,0|2,0|3,0#", i % 1000);
    // The break goes before each item but the first, so the text has no empty line at either end.
    if (i) body += '\n';
    body += head + std::string("Texto del elemento ") + std::to_string(i);
  }
  source->Table("CM001", body);
  source->Put("CATITCM001", "Montantes");
  source->Put("CANTCM001(1)", "Nota");
  // One range per step, used for both the rows and the columns: side 3 gives 0-1|1-2|2-3.
  std::string ranges;
  for (int k = 0; k < side; ++k)
    ranges.append(k ? "|" : "").append(std::to_string(k)).append("-").append(std::to_string(k + 1));
  std::string ext;
  // The side is written twice as two bytes, low byte first; 20 gives 14 00 14 00 in hex. The zero
  // bytes are kept because they are appended as single characters to a std::string.
  ext += static_cast<char>(side & 0xFF);
  ext += static_cast<char>(side >> 8);
  ext += static_cast<char>(side & 0xFF);
  ext += static_cast<char>(side >> 8);
  // The FC part has three characters per cell, so a side of 20 takes 1200 zeros.
  ext += "#F1:F1#F2:F2#C1:C1#C2:C2#FF:" + ranges + "#CC:" + ranges +
         "#FC:" + std::string(static_cast<std::size_t>(3 * side * side), '0');
  for (int t = 0; t * 10 < items; ++t) {
    char key[16];
    std::snprintf(key, sizeof key, "CAMCX%04d", t);
    source->Put(key, ext);
  }
  return source;
}

double LoadMs(int items, int side, const DutyDecoded& record, const TVaskDer& entry) {
  const auto source = Tables(items, side);
  return bench::BestMs(10, [&] {
    // The note takes ownership of its source, so each run hands it a fresh copy. The time of that
    // copy is part of the figure for both sizes.
    TNotaCodAdd note(std::make_unique<MapCodAddSource>(*source));
    note.Load(record, entry);
  });
}

double ReportMs(const fs::path& dir) {
  OpenDatabase((dir.string() + "/").c_str());
  SetCanaryMode(false);
  double ms = 0;
  {
    TDBDer der;
    TCodeKey key;
    PadCodeKey("1704909900", 10, key);
    der.FindKey(key);
    const TVaskDer& entry = der.OrigGroup(4).Base()->Der();
    std::string title;
    ms = bench::BestMs(30, [&] { BuildInforme(der.Decoded(), entry, "", title); });
  }
  CloseDatabase();
  return ms;
}

}  // namespace

int main() {
  ui::headless::Headless ui;
  ui.SetFailureHandler([](const std::string&) {});
  InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_tariff_docs");
  tariffsrc::TariffModel sample = tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
  // Written before the model is grown in place below, so e1x holds the sample alone.
  tariffbuild::BuildDirectory(sample, (dir / "e1x").string());
  // FILE-E grown tenfold by extended-code, anti-dumping and document
  // records of chapters the report does not read.
  auto& file_e = sample[tariffsrc::Table::kFileE];
  // Taken before the loop, as file_e.size() changes with each push; nine times the old size added
  // makes ten.
  const std::size_t grow = file_e.size() * 9;
  for (std::size_t i = 0; i < grow; ++i) {
    const int chapter = 40 + static_cast<int>(i % 50);
    char code[32];
    std::snprintf(code, sizeof code, "%02d%08zu", chapter, i % 100000000);
    static const char* kPrefixes[] = {"CE", "DP", "@CE"};
    std::string head(kPrefixes[i % 3]);
    head.append(code);
    // CE and DP heads are already 12 long (2 + 10). An @CE head has 13 characters and loses its
    // last digit: for i = 2, @CE4200000002 becomes @CE420000000.
    head.resize(12, '\0');
    std::string body("|");
    body.append(std::to_string(i)).append("4101  I");
    file_e.push_back({head, body, false, "grown", true});
  }
  // The new records were appended at the end; this merges them among the sample's by head, and
  // records with equal heads keep their order.
  std::stable_sort(file_e.begin(), file_e.end(),
                   [](const auto& a, const auto& b) { return a.head < b.head; });
  tariffbuild::BuildDirectory(sample, (dir / "e10x").string());

  OpenDatabase(((dir / "e1x").string() + "/").c_str());
  double small_ms = 0, large_ms = 0;
  {
    TDBDer der;
    TCodeKey key;
    PadCodeKey("1704909900", 10, key);
    der.FindKey(key);
    const TVaskDer& entry = der.OrigGroup(4).Base()->Der();
    // An untimed first call, so that the small size does not bear the cost of a cold start. The
    // side stays at 20 in both sizes: 10 tables against 100, hence 4,000 cells against 40,000.
    LoadMs(100, 20, der.Decoded(), entry);
    small_ms = LoadMs(100, 20, der.Decoded(), entry);
    large_ms = LoadMs(1000, 20, der.Decoded(), entry);
  }
  CloseDatabase();
  ReportMs(dir / "e1x");
  const double e1 = ReportMs(dir / "e1x");
  const double e10 = ReportMs(dir / "e10x");
  fs::remove_all(dir);
  bench::Figure("codadd.load.scale10", large_ms / small_ms);
  bench::Figure("report.e10x_over_e1x", e10 / e1);
  return 0;
}
