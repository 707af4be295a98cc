// Notes, as ratios within one run (goal: at most 12 each, the work being
// linear in what grows):
//   notes.dump.scale10    TNotaDump::Render of a text with 10x the origin
//                         items against 1x
//   notes.codext.scale10  TNotaCodExt::Load over 10x the CE records of a
//                         chapter against 1x
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutytables.h"
#include "tariff/notacodext.h"
#include "tariff/notadump.h"
#include "tariffbuild/tariffbuild.h"
#include "ui/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using velor::tariff::TariffTable;

// An anti-dumping text with `origins` origin items, each with a code item
// and an exception, for China and India in turn.
std::string DumpText(int origins) {
  std::string text = "\\Dump\\Txt\\Tubos\\End\\Text\\Txt\\Reglamento\\End";
  for (int i = 0; i < origins; ++i) {
    const char* country = i % 2 ? "IN" : "CN";
    text += std::string("\\Orig\\Pais\\") + country + "\\CodAdd\\C" + std::to_string(i % 1000) +
            "\\Der\\12,5 %\\Txt\\Empresa " + std::to_string(i) + "\\End";
    text += std::string("\\Code\\Pais\\") + country + "\\Der\\8 %\\End";
    text += "\\Excepcion\\Txt\\Muestras\\End\\EndEx\\End\\EndOrig\\End";
  }
  return text + "\\Obsv\\Txt\\Fin\\End";
}

bool Names(const std::string& sigla, std::string& name) {
  name = sigla == "CN" ? "China" : "India";
  return true;
}

double RenderMs(const std::string& text) {
  std::string out;
  return velor::bench::BestMs(
      15, [&] { velor::tariff::TNotaDump::Render(out, text.c_str(), false, "CN, IN", Names); });
}

// The sample with `records` extra CE records of chapter 73 (single codes
// and ranges in the three directions) and their texts.
void BuildWithCodes(const fs::path& dir, int records) {
  velor::tariffsrc::TariffModel model = velor::tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
  auto& e = model[TariffTable::kFileE];
  for (int i = 0; i < records; ++i) {
    char code[8], text[64];
    std::snprintf(code, sizeof code, "%04d", 5000 + i);
    const char way = "IEX"[i % 3];
    const std::string item = std::string(code) + "  " + way;
    // Every third one a range that holds 7304.11; the others its code.
    std::string full = i % 3 == 0 ? "CE7304000000-7304999999|00" + item : "CE7304110000|00" + item;
    e.push_back({full.substr(0, 12), full.substr(12)});
    std::snprintf(text, sizeof text, "Texto del %d.", i);
    std::string head = "@CE" + item;
    head.resize(12, '\0');
    e.push_back({head, text});
  }
  std::stable_sort(e.begin(), e.end(),
                   [](const auto& a, const auto& b) { return a.head < b.head; });
  velor::tariffbuild::BuildDirectory(model, dir.string());
}

double LoadMs(const fs::path& dir) {
  velor::tariff::OpenDatabase((dir.string() + "/").c_str());
  velor::tariff::SetCanaryMode(false);
  velor::tariff::TCodeKey key;
  velor::tariff::PadCodeKey("7304110000", 10, key);
  double ms;
  {
    velor::tariff::TNotaCodExt note;
    ms = velor::bench::BestMs(15, [&] { note.Load(key, -1, 0, nullptr); });
  }
  velor::tariff::CloseDatabase();
  velor::tariff::ResetTariffState();
  return ms;
}

}  // namespace

int main() {
  velor::ui::headless::Headless ui;
  velor::tariff::InitCodeSettings();

  const std::string small = DumpText(200), large = DumpText(2000);
  RenderMs(small);
  velor::bench::Figure("notes.dump.scale10", RenderMs(large) / RenderMs(small));

  const fs::path dir = velor::bench::ScratchDir("bench_tariff_notes");
  BuildWithCodes(dir / "x1", 300);
  BuildWithCodes(dir / "x10", 3000);
  LoadMs(dir / "x1");  // warms the OS cache
  const double ms1 = LoadMs(dir / "x1");
  const double ms10 = LoadMs(dir / "x10");
  fs::remove_all(dir);
  velor::bench::Figure("notes.codext.scale10", ms10 / ms1);
  return 0;
}
