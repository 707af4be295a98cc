/*
 * Runs the updater's windows on the Qt GUI thread and feeds them from the owner's queue. Init must
 * come first, as it sets up the application, the platform and the object that receives wake-ups.
 * Another thread calls Wake, which queues a pump on the GUI thread; RunUntil keeps an event loop
 * going until its condition holds after a pump. The progress window, while it exists, is also the
 * reference for placing owned dialogs.
 */
#include "ui/qt/qt_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/dialog_layout.h"
#include "ui/placement.h"
#include "ui/platform.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/xconfirm_dlg.h"
#include "ui/qt/xpassword_dlg.h"
#include "ui/qt/xprogress_dlg.h"

namespace velor::updater::gui {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty does not count as a display.
    if (value && *value) return true;
  }
  return false;
}

QtHost::QtHost() = default;

QtHost::~QtHost() {
  // Widgets must be gone before the QApplication, so the window goes first and app_ last. Deleting
  // target_ also drops wake-ups still queued for it, whose lambda uses this object.
  delete dialog_.data();
  target_.reset();
  platform_.reset();
  app_.reset();
}

bool QtHost::Init(unsigned* major, unsigned* minor) {
  if (!QApplication::instance()) {
    if (!DisplayAvailable()) return false;
    // QApplication keeps references to argc and argv for its whole life, so they must outlast this
    // call.
    static int argc = 1;
    static char name[] = "updater";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (!velor::ui::HasPlatform()) platform_ = std::make_unique<velor::ui::qt::QtPlatform>();
  target_ = std::make_unique<QObject>();
  unsigned a = 0, b = 0;
  // Takes the first two numbers of Qt's runtime version: "6.5.3" gives 6 and 5.
  std::sscanf(qVersion(), "%u.%u", &a, &b);
  *major = a;
  *minor = b;
  return true;
}

void QtHost::Wake() {
  // One wake-up waiting is enough: it empties the whole queue.
  if (wake_pending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      target_.get(),
      [this] {
        // Cleared before the pump: a post that arrives while the queue is being emptied can then
        // queue another wake-up. Cleared afterwards, that post's wake-up could be lost.
        wake_pending_.store(false);
        owner_->Pump();
        if (loop_ && done_ && done_()) loop_->quit();
      },
      Qt::QueuedConnection);
}

void QtHost::RunUntil(const std::function<bool()>& done) {
  // Work already queued may meet the condition, and then no loop is started.
  owner_->Pump();
  if (done()) return;
  QEventLoop loop;
  loop_ = &loop;
  done_ = done;
  // Steps and bar positions wake the loop at most once per interval; the
  // rest of them are taken here.
  QTimer pump;
  pump.setInterval(PumpInterval());
  QObject::connect(&pump, &QTimer::timeout, [this] {
    owner_->Pump();
    if (loop_ && done_ && done_()) loop_->quit();
  });
  pump.start();
  // A wake-up may have come before the loop existed.
  wake_pending_.store(false);
  // Queues one pump that runs inside the loop, so `done` is tested again there even if no further
  // message arrives.
  Wake();
  loop.exec();
  // `loop` is a local object, and a wake-up delivered after this call must not reach it.
  loop_ = nullptr;
  done_ = nullptr;
}

bool QtHost::ShowProgress(XProgressModel* model, XWindowUi* owner) {
  dialog_ = new XProgressDlg(model, [owner] { owner->UserCancel(); });
  // Centred on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  dialog_->move(screen.center() - dialog_->rect().center());
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return dialog_->isVisible();
}

void QtHost::Refresh() {
  if (dialog_) dialog_->Refresh();
}

void QtHost::CloseProgress() {
  if (!dialog_) return;
  dialog_->End();
  // Deletion waits for the event loop, so calls still running in the dialog can return first.
  // Clearing dialog_ makes the other methods treat the window as gone at once.
  dialog_->deleteLater();
  dialog_ = nullptr;
}

std::optional<velor::ui::Rect> QtHost::ProgressFrame() {
  if (!dialog_) return std::nullopt;
  return velor::ui::qt::FromQRect(dialog_->frameGeometry());
}

velor::ui::Size QtHost::BoxSize(const velor::ui::MessageDialog& dialog) {
  DialogFont df;
  return velor::ui::LayoutMessageDialog(df.metrics, dialog,
                                        velor::ui::Platform().ScreenRect().Width())
      .client;
}

int QtHost::ShowBox(const velor::ui::MessageDialog& dialog, bool) {
  return velor::ui::Platform().ShowMessage(dialog);
}

void QtHost::PlaceOwned(QWidget* window) {
  // With no progress window there is no owner frame to centre on, and the dialog keeps its own
  // position.
  if (!dialog_) return;
  const QSize size = window->frameGeometry().size();
  const velor::ui::Point at =
      XPlaceOwned({size.width(), size.height()}, velor::ui::qt::FromQRect(dialog_->frameGeometry()),
                  velor::ui::Platform().WorkAreas());
  window->move(at.x, at.y);
}

bool QtHost::Select(XUpdaterState* state, bool owned) {
  XConfirmDlg dlg(state, owned ? dialog_.data() : nullptr);
  if (owned) PlaceOwned(&dlg);
  dlg.raise();
  return dlg.exec() == QDialog::Accepted;
}

bool QtHost::Password(XUpdaterState*, bool proxy, bool owned, std::string* user,
                      std::string* password) {
  XPasswordDlg dlg(proxy, owned ? dialog_.data() : nullptr);
  if (owned) PlaceOwned(&dlg);
  // On a cancel, `user` and `password` are left untouched.
  if (dlg.exec() != QDialog::Accepted) return false;
  dlg.Take(user, password);
  return true;
}

}  // namespace velor::updater::gui
