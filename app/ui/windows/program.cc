/*
 * Takes the application from its first settings to its shutdown. RunProgram sets the process-wide
 * state, opens the data, has the factory create the windows, applies the start-up switches and
 * runs the message loop. The switches act through WindowStartupActions, which forwards to the main
 * window, the factory or the windows registered in Windows(). The web update and the news command
 * sit in static slots that are skipped while empty.
 */
#include "windows/program.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "foundation/formatsettings.h"
#include "foundation/msgdlg.h"
#include "foundation/xinifile.h"
#include "path/path.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/options.h"
#include "tariff/sections.h"
#include "ui/platform.h"
#include "ui/xguard.h"
#include "ui/xwutil.h"
#include "windows/app_windows.h"
#include "windows/main_window.h"
#include "windows/news.h"

namespace velor::navi {

// Built on the first call, so it can be used whatever the order of static initialisation.
AppWindows& Windows() {
  static AppWindows windows;
  return windows;
}

void WindowStartupActions::ShowTexts() {
  if (Windows().texts != nullptr) Windows().texts->Show();
}

void WindowStartupActions::ShowDuties() {
  if (Windows().duties != nullptr) Windows().duties->Show();
}

void WindowStartupActions::SetCanaryMode(bool on) {
  if (Windows().duties != nullptr) Windows().duties->SetCanaryMode(on);
}

void WindowStartupActions::RefreshArchivoMenu() {
  main_.ArchivoClick();
}
void WindowStartupActions::SearchFor(const std::string& text) {
  main_.SearchFor(text);
}
bool WindowStartupActions::WarnUnsupportedOS() {
  return navi::WarnUnsupportedOS();
}

namespace {
std::function<void()>& WebUpdateStarter() {
  static std::function<void()> start;
  return start;
}
}  // namespace

void SetWebUpdateStarter(std::function<void()> start) {
  WebUpdateStarter() = std::move(start);
}

void WindowStartupActions::StartWebUpdate() {
  if (WebUpdateStarter()) WebUpdateStarter()();
}

// MainFormStartup treats an exception from any of these steps as fatal.
void OpenDataDatabase() {
  tariff::OpenDatabase(Startup().DataPath.c_str());
  tariff::CheckDataVersion(tariff::kProgramVersion);
  tariff::LoadSectionTitles();
}

// Ends the process with code 2, which differs from the 1 that RunProgram returns when no main form
// could be made.
void FailDataDatabase(const std::exception& e) {
  foundation::SetFatalErrorRaise(true);
  ShowException(e);
  ui::Platform().Terminate();
  ui::Platform().ExitProcess(2);
  std::exit(2);  // not reached: ExitProcess ends the process
}

void WindowStartupActions::SetupTransferMode(foundation::TProgramArgs& args) {
  // RunProgram sets `factory` after construction, hence the test for null.
  if (factory != nullptr) factory->SetupTransferMode(args);
}

void MainFormStartup(foundation::TProgramArgs& args) {
  // The code settings of this tariff, set once: the tables' code keys are
  // opened at their length, and nothing changes them later.
  tariff::SetCodeLength(10);
  tariff::SetDisplayCodeLength(10);
  tariff::SetMaxLevel(-1);
  TakeCheckSwitch(args);
  // Must come before OpenDataDatabase, which takes the folder from Startup().
  Startup().DataPath = DataFolder();
  try {
    OpenDataDatabase();
  } catch (const std::exception& e) {
    FailDataDatabase(e);
  }
}

int RunProgram(foundation::TProgramArgs& args, WindowFactory& factory) {
  // Numbers are written and read with the user's regional separators.
  foundation::SetSeparatorsFromPlatform();
  SetApplicationTitle("dbVelor");
  tariff::SetApplicationTitleSource([] { return ApplicationTitle(); });
  // Set before the checks below, which ask for this name.
  foundation::SetIniFileName(path::ProgramDir() + "NAVI.INI");
  // The settings file, and the window places kept beside the program.
  foundation::WarnUnreadableSettings(foundation::GetIniFileName());
  // When both names are the same, the file is checked only once.
  if (foundation::DefaultIniFileName() != foundation::GetIniFileName())
    foundation::WarnUnreadableSettings(foundation::DefaultIniFileName());
  SelectUserFromCommandLine(args);
  factory.ShowSplash();
  bool created = Guarded([&] {
    // Runs before the factory creates the main form, so the code lengths are set and the database
    // is open by then.
    MainFormStartup(args);
    MainWindow& main = factory.CreateMainForm();
    factory.CreateResults();
    factory.CreateTexts();
    factory.CreateDuties();
    factory.CreateHtmlView();
    WindowStartupActions actions(main);
    actions.factory = &factory;
    RunStartupSwitches(args, actions);
  });
  // With no main window the loop would never end: the message was shown.
  if (!created && !factory.HasMainForm()) {
    factory.DestroyWindows();
    tariff::CloseDatabase();
    return 1;
  }
  // Also reached when a start-up step failed after the main form was made; the program then runs
  // with the windows it has.
  int code = factory.RunMessageLoop();
  // The windows go before the section titles and the database, so they are not left standing on
  // released data.
  factory.DestroyWindows();
  tariff::FreeSectionTitles();
  tariff::CloseDatabase();
  return code;
}

// Returned by reference, so a caller can both assign the command and run it.
std::function<void()>& NewsCommand() {
  static std::function<void()> command;
  return command;
}

void WindowStartupActions::ForceNewsAfterUpdate(foundation::TProgramArgs& args) {
  MainSettingsState& s = main_.Settings();
  // ForceNews goes in by reference because the update switch may set it. The lambda looks the
  // command up when it runs, so the command need not be assigned before this call.
  navi::ForceNewsAfterUpdate(args, s.ForceNews, s.ShowNews, [] {
    if (NewsCommand()) NewsCommand()();
  });
}

}  // namespace velor::navi
