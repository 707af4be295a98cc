// The bare Qt program the start-up is compared with: one empty window shown,
// "first-show <ns>" (CLOCK_MONOTONIC) printed at its first show, then gone.
// With the argument "main-window" the window is a QMainWindow, and the
// program waits for its first paint (on X11: once the server has mapped
// it) and prints "first-paint-cpu <ns>", the process's CPU time then; with
// "main-window-menu" the window has a menu bar of one menu, the least text
// a window can show, so the font database is read before its first paint.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

long long Clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Ends the program at the window's first paint.
struct FirstPaint : QObject {
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window()->objectName() == "MainForm") {
      std::printf("first-paint-cpu %lld\n", Clock(CLOCK_PROCESS_CPUTIME_ID));
      std::fflush(stdout);
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, [] { QApplication::quit(); });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && (std::strcmp(argv[1], "main-window") == 0 ||
                   std::strcmp(argv[1], "main-window-menu") == 0)) {
    FirstPaint watch;
    app.installEventFilter(&watch);
    QMainWindow w;
    w.setObjectName("MainForm");
    if (std::strcmp(argv[1], "main-window-menu") == 0) w.menuBar()->addMenu("&Archivo");
    w.show();
    return QApplication::exec();
  }
  QWidget w;
  w.show();
  QTimer::singleShot(0, [] {
    std::printf("first-show %lld\n", Clock(CLOCK_MONOTONIC));
    std::fflush(stdout);
    QApplication::quit();
  });
  return QApplication::exec();
}
