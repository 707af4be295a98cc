// The main window's update commands: "&Web" (and "-doupd" at the end of
// start-up) through the updater, "&CD-ROM" through an update disk's setup
// program, and the three notifier items. MainFormUpdates is what the web
// update needs of the running program: it releases and recreates the data
// windows through the window factory, closes and reopens the database,
// keeps the main window disabled (its closing refused, keys ignored) while
// the updater runs, and saves the session when the updater asks the program to
// quit. A child of the main window; made by TMainForm::WireUpdates.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "windows/web_update.h"

namespace velor::navi::qt {

class TMainForm;
class TExecForm;
class QtWindowFactory;

class MainFormUpdates : public QObject, public WebUpdateHost {
 public:
  explicit MainFormUpdates(TMainForm& main);
  ~MainFormUpdates() override;

  // "&Web" and "-doupd".
  void Web();
  // "&CD-ROM": an update disk among the media, handed over to its setup.
  void Disk();

  // The owner of the data windows; without one (a main window alone) the
  // web update leaves the windows as they are.
  void SetWindowOwner(QtWindowFactory* factory) { factory_ = factory; }

  // Where the helper programs are looked for (ProgramDir()), navi32's own
  // file, and the media the disk update scans (MediaRoots()): tests put
  // their own here.
  std::string program_dir;
  std::string program_file;
  std::function<std::vector<std::string>()> media_roots;
  // Called with the notice window once it is shown (tests).
  std::function<void(QWidget&)> notice_shown;

  // WebUpdateHost.
  bool TransferSession() override;
  void ReleaseDataWindows() override;
  void CloseDatabase() override;
  void ReopenDatabase() override;
  void ShowNewsAfterUpdate() override;
  void RebuildCaption() override;
  [[noreturn]] void FailReopen(const std::string& message) override;
  UpdateWaitHooks WaitHooks() override;

 protected:
  // While the updater runs: closing the main window is refused and keys
  // reach no window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& main_;
  QtWindowFactory* factory_ = nullptr;
  std::unique_ptr<TExecForm> notice_;
};

}  // namespace velor::navi::qt
