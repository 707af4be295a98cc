/*
 * Keeps one lazily created options object and a replaceable source for the application title, both
 * held in process-wide state reached through the functions here.
 */
#include "tariff/options.h"

namespace velor::tariff {

namespace {

TAppVelorOptions* g_options = nullptr;

std::function<std::string()>& TitleSource() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

TAppVelorOptions::TAppVelorOptions(foundation::TComponent* owner) : TComponent(owner) {
  Name = "AppVelorOptions";
}

TAppVelorOptions::~TAppVelorOptions() {
  // The application root owns the object and may delete it; clearing the pointer makes a later
  // AppVelorOptions() create a new one instead of returning a dangling reference.
  if (g_options == this) g_options = nullptr;
}

void TAppVelorOptions::Reset() {
  SpainModule = true;
  CanaryModule = true;
  NotesModule = true;
  ReportMode = false;
  InstalledUpdate = "XX";
  InstalledDate = "Desconocida";
}

TAppVelorOptions& AppVelorOptions() {
  if (!g_options) g_options = new TAppVelorOptions(&foundation::ApplicationRoot());
  return *g_options;
}

void SetApplicationTitleSource(std::function<std::string()> source) {
  TitleSource() = std::move(source);
}

std::string ApplicationTitleText() {
  const auto& source = TitleSource();
  return source ? source() : std::string("dbVelor");
}

}  // namespace velor::tariff
