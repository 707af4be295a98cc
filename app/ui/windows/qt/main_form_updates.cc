#include "windows/qt/main_form_updates.h"

#include <QAction>
#include <QApplication>
#include <stdexcept>

#include "mounts/mounts.h"
#include "path/path.h"
#include "tariff/database.h"
#include "tariff/options.h"
#include "ui/platform.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"
#include "windows/app_windows.h"
#include "windows/notifier.h"
#include "windows/program.h"
#include "windows/qt/exec_form.h"
#include "windows/qt/main_form.h"
#include "windows/qt/qt_window_factory.h"
#include "windows/startup.h"
#include "windows/update_disk.h"

namespace velor::navi::qt {

MainFormUpdates::MainFormUpdates(TMainForm& main)
    : QObject(&main),
      program_dir(path::ProgramDir()),
      program_file(path::ProgramPath()),
      media_roots(mounts::MediaRoots),
      main_(main) {
  setObjectName(QStringLiteral("MainFormUpdates"));
  // Installed after the main window's own key preview, so it comes first.
  qApp->installEventFilter(this);
  SetWebUpdateStarter([this] { Web(); });
}

MainFormUpdates::~MainFormUpdates() {
  SetWebUpdateStarter(nullptr);
}

void MainFormUpdates::Web() {
  WebUpdatePlaces places{program_dir, Startup().UpdateUrl, Startup().DataPath,
                         tariff::AppVelorOptions().InstalledUpdate};
  StartWebUpdate(*this, places);
}

void MainFormUpdates::Disk() {
  DiskUpdateHooks hooks;
  hooks.roots = media_roots();
  hooks.program_dir = program_dir;
  hooks.program_file = program_file;
  hooks.show_notice = [this] {
    notice_ = std::make_unique<TExecForm>();
    notice_->ShowNow();
    if (notice_shown) notice_shown(*notice_);
  };
  hooks.hide_notice = [this] { notice_.reset(); };
  // The setup program takes over: the message loop ends.
  hooks.end_program = [] { ui::Platform().Terminate(); };
  UpdateFromDisk(Startup().DataPath, "", hooks);
}

bool MainFormUpdates::TransferSession() {
  return !Startup().TransferFileName.empty();
}

void MainFormUpdates::ReleaseDataWindows() {
  main_.Logic().LimpiarBusqueda();
  // Ctrl+F7: the explanatory-notes search emptied, its window closed and
  // released (nothing to do while the item is disabled).
  if (auto* notes = main_.findChild<QAction*>(QStringLiteral("opcLimpiarExplicativas")))
    notes->trigger();
  if (factory_ != nullptr) factory_->ReleaseDataWindows();
  main_.StateChanged();
}

void MainFormUpdates::CloseDatabase() {
  tariff::CloseDatabase();
}

void MainFormUpdates::ReopenDatabase() {
  OpenDataDatabase();
  if (factory_ != nullptr) factory_->CreateDataWindows();
  main_.StateChanged();
}

void MainFormUpdates::ShowNewsAfterUpdate() {
  main_.Logic().Settings().ForceNews = true;
  // With ForceNews set, the start-up's news step is the news command.
  if (NewsCommand()) NewsCommand()();
}

void MainFormUpdates::RebuildCaption() {
  main_.setWindowTitle(ui::qt::FromAnsi(BuildMainCaption()));
}

void MainFormUpdates::FailReopen(const std::string& message) {
  FailDataDatabase(std::runtime_error(message));
}

UpdateWaitHooks MainFormUpdates::WaitHooks() {
  UpdateWaitHooks hooks;
  hooks.set_main_enabled = [this](bool enabled) { main_.setEnabled(enabled); };
  // The place, the closing keys and the search history, as a close would
  // save them; the data windows are already released.
  hooks.save_session = [this] { main_.SaveSession(); };
  return hooks;
}

bool MainFormUpdates::eventFilter(QObject* watched, QEvent* event) {
  if (!WaitingForUpdater()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    // The disabled main window takes no keys: its key preview and its
    // shortcuts would search and open windows on the closed database.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
      return true;
    case QEvent::Close:
      if (watched != &main_) break;
      event->ignore();
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TMainForm::WireUpdates() {
  updates_ = new MainFormUpdates(*this);
  const std::pair<const char*, std::function<void()>> items[] = {
      {"ActualizarWeb", [this] { updates_->Web(); }},
      {"opcActualizarCDROM", [this] { updates_->Disk(); }},
      {"opcBellmanInstall", [this] { ActivateNotifier(updates_->program_dir); }},
      {"opcBellmanUninstall", [this] { DeactivateNotifier(updates_->program_dir); }},
      {"opcBellmanExecute", [this] { RunNotifier(updates_->program_dir, true); }},
  };
  for (const auto& [name, run] : items) {
    auto* item = findChild<QAction*>(QString::fromLatin1(name));
    if (item == nullptr) continue;
    connect(item, &QAction::triggered, this, [run = run] { Guarded(run); });
    item->setEnabled(true);
  }
}

}  // namespace velor::navi::qt
