/*
 * Keeps the duty table bindings, the Canary mode and the duty column in shared variables behind
 * plain accessors. Mode and column are set together. Opening and resetting both move the
 * generation, which tells kept readers to rebuild.
 */
#include "tariff/dutytables.h"

#include "tariff/options.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

namespace {

bool g_canary = false;
int g_column = 6;
dblayer::TDB* g_duties = nullptr;         // FILE-D
dblayer::TDB* g_canary_duties = nullptr;  // CFILE-D
std::uint64_t g_generation = 0;           // bindings made or dropped

}  // namespace

void SetCanaryMode(bool on) {
  g_canary = on && AppVelorOptions().CanaryModule;
  g_column = g_canary ? 7 : 6;
}

bool IsCanaryMode() {
  return g_canary;
}

int DutyColumn() {
  return g_column;
}

void OpenDutyTables(const char* path, const char* duty_name, const char* canary_name) {
  // Counted before the tables open, so readers rebuild even if an open raises.
  ++g_generation;
  g_duties = OpenTariffTable(path, duty_name, TariffTable::kFileD);
  g_canary_duties = AppVelorOptions().CanaryModule
                        ? OpenTariffTable(path, canary_name, TariffTable::kCFileD)
                        : nullptr;
}

dblayer::TDB* DutyTable() {
  return g_duties;
}

dblayer::TDB* CanaryDutyTable() {
  return g_canary_duties;
}

std::uint64_t DutyTablesGeneration() {
  return g_generation;
}

void ResetDutyState() {
  g_canary = false;
  g_column = 6;
  g_duties = nullptr;
  g_canary_duties = nullptr;
  // Stepped, not zeroed, so earlier readers notice.
  ++g_generation;
}

}  // namespace velor::tariff
