/*
 * Consumes the command line switch by switch and turns what it finds into StartupState fields and
 * StartupActions calls. TakeOption removes the switch it finds, so later steps see a shorter
 * argument list, and RunStartupSwitches fixes the order of the steps. The other helpers can be
 * called on their own: the data folder, the version split, the main caption and the warning about
 * old systems. The state and the system-version provider are function-local statics, built on
 * first use.
 */
#include "windows/startup.h"

#include <memory>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "path/path.h"
#include "tariff/database.h"
#include "tariff/options.h"
#include "ui/xwutil.h"

namespace velor::navi {

using foundation::TProgramArgs;

StartupState& Startup() {
  static StartupState state;
  return state;
}

void ResetStartup() {
  // Assigned in place, so references already taken from Startup() stay valid and see the defaults.
  Startup() = StartupState{};
}

std::optional<std::string> TakeOption(TProgramArgs& args, const char* prefix) {
  std::int32_t index = -1;
  const char* rest = args.FindOption(prefix, index);
  if (rest == nullptr) return std::nullopt;
  std::string value = rest;
  args.Delete(index);
  return value;
}

namespace {

bool IsFreeArgument(const std::string& a) {
  return a.find('-') == std::string::npos && a.find('/') == std::string::npos;
}

}  // namespace

void ReadUpdateSwitches(TProgramArgs& args) {
  StartupState& s = Startup();
  s.UpdateUrl.clear();
  if (TakeOption(args, "-doupd")) s.UpdateRequested = true;
  if (auto url = TakeOption(args, "-hupd:")) s.UpdateUrl = *url;
}

bool ShowFormOnSwitch(TProgramArgs& args, const char* option, const std::function<void()>& show) {
  if (!TakeOption(args, option)) return false;
  show();
  return true;
}

void SwitchTariffOnArgument(TProgramArgs& args, StartupActions& actions) {
  const tariff::TAppVelorOptions& options = tariff::AppVelorOptions();
  // Each switch goes whether or not its tariff is installed.
  if (TakeOption(args, "-can") && options.CanaryModule) actions.SetCanaryMode(true);
  // TakeOption stands left of && so that the switch is removed even when the tariff is missing.
  // With both switches and both tariffs present, this second call decides: Canary mode ends off.
  if (TakeOption(args, "-sp") && options.SpainModule) actions.SetCanaryMode(false);
}

bool SearchFirstArgument(TProgramArgs& args, StartupActions& actions) {
  for (std::int32_t i = 1; i < args.Count(); ++i) {
    std::string a = args.Get(i).Str();
    if (!IsFreeArgument(a)) continue;
    // Removed before the search runs; the function then returns, so the shifted indexes are not
    // used.
    args.Delete(i);
    actions.SearchFor(a);
    return true;
  }
  return false;
}

void RunStartupSwitches(TProgramArgs& args, StartupActions& actions) {
  StartupState& s = Startup();
  // Must come before the "-d" step: TakeOption matches prefixes, so "-d" would otherwise take
  // "-doupd" and open the duties window.
  ReadUpdateSwitches(args);
  ShowFormOnSwitch(args, "-t", [&] { actions.ShowTexts(); });
  SwitchTariffOnArgument(args, actions);
  ShowFormOnSwitch(args, "-d", [&] { actions.ShowDuties(); });
  actions.RefreshArchivoMenu();
  actions.ForceNewsAfterUpdate(args);
  SearchFirstArgument(args, actions);
  actions.SetupTransferMode(args);
  actions.WarnUnsupportedOS();
  // Read after SetupTransferMode, so a file name set by that hook counts: it leaves
  // TransferSettled false and holds back the web update even with "-doupd".
  s.TransferSettled = s.TransferFileName.empty();
  if (s.UpdateRequested && s.TransferFileName.empty()) actions.StartWebUpdate();
}

void TakeCheckSwitch(TProgramArgs& args) {
  if (TakeOption(args, "-check")) Startup().CheckMode = true;
}

std::string DataFolder() {
  foundation::TXIniFile ini(foundation::GetIniFileName());
  std::string path = ini.ReadString(foundation::UserSectionName("DBVelor"), "Path", "");
  if (path.empty()) path = ini.ReadString("DBVELOR", "Path", "");
  if (path.empty()) path = path::ProgramDir();
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.back() != '/') path += '/';
  return path;
}

void SplitVersion(std::string_view text, std::string& major, std::string& minor) {
  major = "0";
  minor = "0";
  // Only the first dot splits: "8.24.1" gives "8" and "24.1", while "8" alone keeps the minor "0".
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    major = std::string(text);
    return;
  }
  major = std::string(text.substr(0, dot));
  minor = std::string(text.substr(dot + 1));
}

std::string BuildMainCaption() {
  const tariff::TAppVelorOptions& o = tariff::AppVelorOptions();
  return AppCaption(std::string("v. ") + tariff::kProgramVersion + " [ " + o.InstalledUpdate +
                    " - " + o.InstalledDate + " ]");
}

namespace {
OsVersionProvider& Provider() {
  static OsVersionProvider provider;
  return provider;
}
}  // namespace

void SetOsVersionProvider(OsVersionProvider provider) {
  Provider() = std::move(provider);
}

bool WarnUnsupportedOS() {
  if (!Provider()) return false;
  std::optional<OsVersion> v = Provider()();
  if (!v) return false;
  // A 6.2 workstation is warned and a 6.2 server is not; 10.0 passes on its major number alone.
  int need_minor = v->workstation ? 3 : 2;
  bool old = v->major < 6 || (v->major == 6 && v->minor < need_minor);
  if (!old) return false;
  CenteredMessageBox(codepage::Ansi("ATENCION: Sistema Operativo No soportado\rSu Sistema "
                                    "Operativo no está soportado. A partir del próximo 15 de "
                                    "Enero esta aplicación no podrá actualizarse."),
                     codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
  return true;
}

}  // namespace velor::navi
