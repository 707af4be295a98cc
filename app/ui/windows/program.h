// navi32's program body, free of the window system: the title, the
// settings file, the user, the windows created in their order through a
// factory, the database opened by the main window's creation, the start-up
// switches, the message loop and the exit code.
#pragma once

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
};

// The main window's part of start-up: "-check", the data folder, the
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
  void ForceNewsAfterUpdate(foundation::TProgramArgs& args) override;

 private:
  MainWindow& main_;
};

}  // namespace velor::navi
