// navi32's start-up: the program-wide start-up state, the switches of the
// command line handled in their fixed order, and the small helpers other
// windows call again later (the main caption, the version splitter, the
// unsupported-system warning, the data folder).
//
//   RunProgram(ProgramArgs(), factory);   // the whole program body
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/programargs.h"

namespace velor::navi {

class MainWindow;

// One instance, owned here, read by the windows.
struct StartupState {
  bool UpdateRequested = false;  // "-doupd": the web update runs after start-up
  std::string UpdateUrl;         // the text after "-hupd:"
  bool CheckMode = false;        // "-check": database walk and check keys on
  std::string TransferFileName, TransferKey, TransferCountry;
  bool TransferSettled = true;  // closing needs no Transfer confirmation
  std::string DataPath;         // the tariff's folder, ending in '/'
};
StartupState& Startup();
// Back to the values above (tests and the program's start).
void ResetStartup();

// What the switches call. The program binds them to its windows; tests
// record them.
class StartupActions {
 public:
  virtual ~StartupActions() = default;
  virtual void ShowTexts() = 0;
  virtual void ShowDuties() = 0;
  virtual void SetCanaryMode(bool on) = 0;
  // The file menu's listing captions for the current code.
  virtual void RefreshArchivoMenu() = 0;
  virtual void SearchFor(const std::string& text) = 0;
  virtual bool WarnUnsupportedOS() = 0;
  // Hooks filled by the windows that own them; empty here.
  virtual void ForceNewsAfterUpdate(foundation::TProgramArgs& /*args*/) {}
  virtual void SetupTransferMode(foundation::TProgramArgs& /*args*/) {}
  virtual void StartWebUpdate() {}
};

// The rest of the first switch beginning with `prefix` (any case), the
// switch removed; nullopt when there is none.
std::optional<std::string> TakeOption(foundation::TProgramArgs& args, const char* prefix);

// "-doupd" and "-hupd:" into the state, both removed.
void ReadUpdateSwitches(foundation::TProgramArgs& args);
// `show` (the window shown restored) when `option` is on the command line;
// the switch removed. Returns whether it was there.
bool ShowFormOnSwitch(foundation::TProgramArgs& args, const char* option,
                      const std::function<void()>& show);
// "-can" puts the duties window on the Canary tariff, "-sp" on the
// peninsular one, each only when that tariff is installed; both switches
// removed either way.
void SwitchTariffOnArgument(foundation::TProgramArgs& args, StartupActions& actions);
// The first argument with neither '-' nor '/' anywhere in it is searched as
// if typed at the search prompt, and removed; only that one. Returns
// whether there was one.
bool SearchFirstArgument(foundation::TProgramArgs& args, StartupActions& actions);
// The switch sequence, once, after the start-up windows exist: update
// switches, "-t", "-can"/"-sp", "-d", the file menu, news, the first free
// argument searched, Transfer, the system warning, TransferSettled, update.
void RunStartupSwitches(foundation::TProgramArgs& args, StartupActions& actions);

// "-check" into CheckMode, removed.
void TakeCheckSwitch(foundation::TProgramArgs& args);
// "Path" of the user's "DBVelor" section, else of the plain section, else
// the program's folder; '/' added when missing.
std::string DataFolder();

// Both start "0"; no "." gives the whole text as major, else the text
// before the first "." and the text after it.
void SplitVersion(std::string_view text, std::string& major, std::string& minor);
// "<title> - v. 8.24 [ <update> - <date> ]".
std::string BuildMainCaption();

// The operating system's product version, when it has one; Linux reports
// none.
struct OsVersion {
  int major = 0;
  int minor = 0;
  bool workstation = true;
};
using OsVersionProvider = std::function<std::optional<OsVersion>()>;
// The provider the program uses (none by default); tests inject theirs.
void SetOsVersionProvider(OsVersionProvider provider);
// Warns when the version is below 6.3 (workstation) or 6.2; returns
// whether it warned. No version: nothing.
bool WarnUnsupportedOS();

}  // namespace velor::navi
