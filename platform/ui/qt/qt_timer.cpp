/*
 * Runs a callback at each timeout of a QTimer, which begins stopped and set to one second.
 */
#include "ui/qt/qt_timer.h"

namespace velor::ui::qt {

QtTimer::QtTimer(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {
  timer_.setInterval(1000);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (on_tick_) on_tick_();
  });
}

void QtTimer::SetInterval(int ms) {
  const bool running = timer_.isActive();
  timer_.setInterval(ms < 0 ? 0 : ms);
  if (running) timer_.start();
}

void QtTimer::SetEnabled(bool on) {
  // Enabling a running timer does not restart its current interval.
  if (on && !timer_.isActive())
    timer_.start();
  else if (!on)
    timer_.stop();
}

}  // namespace velor::ui::qt
