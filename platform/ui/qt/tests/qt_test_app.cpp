#include "ui/qt/tests/qt_test_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <vector>

// Fontconfig keeps its caches until exit on purpose, and so does the web
// engine (Chromium's process-wide objects), and on a real X server the D-Bus
// library the session connection it opens; the leak checker of the
// sanitizer build is told to ignore them (and only them).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WebEngineCore.so\n"
         "leak:libdbus-1.so\n";
}

namespace velor::ui::qt::test {

namespace {
QApplication* g_app = nullptr;
}  // namespace

QApplication& App() {
  static int argc = 1;
  static char name[] = "velor_qt_test";
  static char* argv[] = {name, nullptr};
  if (!g_app) g_app = new QApplication(argc, argv);
  return *g_app;
}

void EndApp() {
  if (!g_app) return;
  // The application ends as a host's does: its loop returns (what is to be
  // finished on the way out hears of it), and objects handed to deleteLater
  // go first, the engine's pages before its profiles.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete g_app;
  g_app = nullptr;
}

namespace {
// The watches armed and not yet fired.
std::vector<QPointer<QTimer>>& Watches() {
  static std::vector<QPointer<QTimer>> watches;
  return watches;
}
}  // namespace

void DisarmModalWatches() {
  std::vector<QPointer<QTimer>> armed;
  armed.swap(Watches());
  for (const QPointer<QTimer>& poll : armed) delete poll.data();
}

void WhenModal(std::function<void(QWidget*)> keys, QWidget* over) {
  auto* poll = new QTimer;
  std::erase_if(Watches(), [](const QPointer<QTimer>& p) { return p.isNull(); });
  Watches().emplace_back(poll);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, keys, over] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == over || !modal->isVisible()) return;
    modal->activateWindow();
    if (!QTest::qWaitForWindowActive(modal, 1000)) return;
    poll->stop();
    poll->deleteLater();
    keys(modal);
  });
  poll->start();
}

bool KeyOpensModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, int ms) {
  bool opened = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    opened = true;
    poll.stop();
    modal->close();
  });
  poll.start();
  QTest::keyClick(target, key, mods);
  return QTest::qWaitFor([&] { return opened; }, ms);
}

}  // namespace velor::ui::qt::test
