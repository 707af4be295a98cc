// The answer windows' logic, as ratios within one run:
//   ui.lookup.fill_filter.2000_vs_200  the look-up's fill by name plus a
//       typed filter over 2,000 countries against 200 (the generated
//       countries go into the sample's model directly: a source's two-letter
//       codes stop at 676); linear work, goal at most 12
//   ui.orders.load.filem_10x  TOrdenDer.Load of a duty entry with FILE-M
//       grown tenfold by other orders; keyed reads, goal at most 1.5
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bench_figures.h"
#include "bench_scratch.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutyentries.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffsrc/model.h"
#include "ui/headless/headless.h"
#include "ui/windows/country_lookup.h"
#include "ui/windows/orden_der.h"
#include "ui/windows/tests/support/many_countries.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

json Sample() {
  std::ifstream in(VELOR_SAMPLE_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

void Build(const json& source, const fs::path& dir) {
  velor::tariffbuild::BuildDirectory(velor::tariffsrc::LoadSourceText(source.dump(), "bench"),
                                     dir.string());
}

// The sample with FILE-M grown `factor` times by records of other orders.
void BuildOrders(const fs::path& dir, int factor) {
  json source = Sample();
  const json countries = source["countries"];
  const std::size_t base = source["orders"].size();
  for (std::size_t i = 0; i < base * (factor - 1); ++i) {
    char order[8];
    std::snprintf(order, sizeof order, "09.%04zu", 5000 + i / 3);
    source["orders"].push_back({{"order", order},
                                {"country", countries[i % countries.size()]["sigla"]},
                                {"date1", "01-01-26"}});
  }
  Build(source, dir);
}

double LookupMs(const fs::path& dir) {
  velor::tariff::OpenDatabase((dir.string() + "/").c_str());
  const double ms = velor::bench::BestMs(9, [] {
    velor::navi::CountryLookup lookup;
    lookup.FillList(velor::navi::CountryLookup::kSortName);
    for (const char* typed : {"P", "Pa", "Pai", "Pais", "Pais g", "Pais gen"}) {
      lookup.SetFilter(typed);
      lookup.TextChanged();
    }
  });
  velor::tariff::CloseDatabase();
  velor::tariff::ResetTariffState();
  return ms;
}

double OrdersMs(const fs::path& dir) {
  velor::tariff::OpenDatabase((dir.string() + "/").c_str());
  velor::tariff::SetCanaryMode(false);
  double ms = 0;
  {
    velor::tariff::TDBDer duties;
    duties.FindKey((std::string("0201300010") + ' ' + '\0').c_str());
    const velor::tariff::TVaskDer* entry = nullptr;
    for (const velor::tariff::TVaskDerFull* e : duties.OrigGroup(4).All())
      if (e->Der().GetKind() == velor::tariff::TVaskDer::kMeasure) entry = &e->Der();
    velor::navi::TOrdenDer orden;
    ms = velor::bench::BestMs(9, [&] {
      for (int i = 0; i < 200; ++i) orden.Load(entry);
    });
  }
  velor::tariff::CloseDatabase();
  velor::tariff::ResetTariffState();
  return ms;
}

}  // namespace

int main() {
  velor::ui::headless::Headless ui;
  velor::tariff::InitCodeSettings();
  const fs::path dir = velor::bench::ScratchDir("bench_ui_duties");
  velor::navi::test::BuildManyCountries(VELOR_SAMPLE_SOURCE, 200, (dir / "c200").string());
  velor::navi::test::BuildManyCountries(VELOR_SAMPLE_SOURCE, 2000, (dir / "c2000").string());
  LookupMs(dir / "c200");  // warms the OS cache
  velor::bench::Figure("ui.lookup.fill_filter.2000_vs_200",
                       LookupMs(dir / "c2000") / LookupMs(dir / "c200"));
  BuildOrders(dir / "m1", 1);
  BuildOrders(dir / "m10", 10);
  OrdersMs(dir / "m1");
  velor::bench::Figure("ui.orders.load.filem_10x", OrdersMs(dir / "m10") / OrdersMs(dir / "m1"));
  fs::remove_all(dir);
  return 0;
}
