// navi32's program body, free of the window system: the title, the
// settings file, the user, the windows created in their order through a
// factory, the database opened by the main window's creation, the start-up
// switches, the message loop and the exit code.
#pragma once

#include <exception>
#include <functional>

#include "foundation/programargs.h"
#include "windows/startup.h"

namespace velor::navi {

class MainWindow;

// Creates and runs the program's windows. Each Create call makes one window
// and registers it in Windows(); a failure raises.
class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // The splash window, shown and painted at once (a hook; empty here).
  virtual void ShowSplash() {}
  // The main window; it is shown by the message loop's start.
  virtual MainWindow& CreateMainForm() = 0;
  virtual void CreateResults() = 0;
  virtual void CreateTexts() = 0;
  virtual void CreateDuties() = 0;
  virtual void CreateHtmlView() = 0;
  // Shows the main window and runs until it has closed; the loop's code.
  virtual int RunMessageLoop() = 0;
  virtual bool HasMainForm() const = 0;
  // Frees every window; those holding records go before the database.
  virtual void DestroyWindows() = 0;
  // Transfer mode's switches, read once the windows exist (a hook).
  virtual void SetupTransferMode(foundation::TProgramArgs& /*args*/) {}
};

// The main window's part of start-up: the code settings (code length 10,
// display code length 10, every level), "-check", the data folder, the
// database opened and its version checked. A failure shows its message and
// ends the process with code 2.
void MainFormStartup(foundation::TProgramArgs& args);

// The program body; returns the exit code (0; 1 when start-up failed and
// left no main window). Exits with 2 from MainFormStartup.
int RunProgram(foundation::TProgramArgs& args, WindowFactory& factory);

// The switches bound to the program's windows.
class WindowStartupActions : public StartupActions {
 public:
  explicit WindowStartupActions(MainWindow& main) : main_(main) {}
  void ShowTexts() override;
  void ShowDuties() override;
  void SetCanaryMode(bool on) override;
  void RefreshArchivoMenu() override;
  void SearchFor(const std::string& text) override;
  bool WarnUnsupportedOS() override;
  void SetupTransferMode(foundation::TProgramArgs& args) override;
  // The factory whose windows Transfer mode drives; nil: no Transfer mode.
  WindowFactory* factory = nullptr;
  void ForceNewsAfterUpdate(foundation::TProgramArgs& args) override;
  // Runs the starter registered below.
  void StartWebUpdate() override;

 private:
  MainWindow& main_;
};

// The database of DataPath opened, its version checked and the section
// titles loaded (start-up, and again after a web update); raises on failure.
void OpenDataDatabase();
// A database that could not be opened: fatal errors switched to raising,
// the message shown, the program ended with exit code 2.
[[noreturn]] void FailDataDatabase(const std::exception& e);

// The web update that "-doupd" starts at the end of start-up; the main
// window registers its "&Web" command here (none: nothing runs).
void SetWebUpdateStarter(std::function<void()> start);

}  // namespace velor::navi
