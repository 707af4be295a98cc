// The bare Qt program the start-up is compared with: one empty window shown,
// "first-show <ns>" (CLOCK_MONOTONIC) printed at its first show, then gone.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.show();
  QTimer::singleShot(0, [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("first-show %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
    QApplication::quit();
  });
  return QApplication::exec();
}
