// A layer timer on a QTimer: ticks from the Qt event loop on the UI thread.
#pragma once

#include <QTimer>
#include <functional>

#include "ui/timer.h"

namespace velor::ui::qt {

class QtTimer : public Timer {
 public:
  explicit QtTimer(std::function<void()> on_tick);
  void SetInterval(int ms) override;
  int Interval() const override { return timer_.interval(); }
  void SetEnabled(bool on) override;
  bool Enabled() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> on_tick_;
};

}  // namespace velor::ui::qt
