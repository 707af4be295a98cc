// The application options object: which tariff modules are present, the
// report mode, and the installed data update. One instance, created on first
// use and owned by the application root.
#pragma once

#include <functional>
#include <string>

#include "foundation/object.h"

namespace velor::tariff {

class TAppVelorOptions : public foundation::TComponent {
 public:
  VELOR_CLASS(TAppVelorOptions)
  explicit TAppVelorOptions(foundation::TComponent* owner);
  ~TAppVelorOptions() override;

  // The start-up values below.
  void Reset();

  bool SpainModule = true;
  bool CanaryModule = true;  // on until the module check switches it off
  bool NotesModule = true;   // explanatory notes; likewise
  // On while the tariff report is built: renderers show no boxes and leave
  // out screen-only spacing.
  bool ReportMode = false;
  std::string InstalledUpdate = "XX";         // at most 64 characters
  std::string InstalledDate = "Desconocida";  // at most 64 characters
};

// The one options object (made on first use).
TAppVelorOptions& AppVelorOptions();

// The application's title, which captions some of the tariff layer's
// messages. The program installs its own source at start-up; until then (and
// after nullptr) the title is "dbVelor".
void SetApplicationTitleSource(std::function<std::string()> source);
std::string ApplicationTitleText();

}  // namespace velor::tariff
