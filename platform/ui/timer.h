// Timers driven by the platform's clock, and the clock itself.
#pragma once

#include <cstdint>

namespace velor::ui {

// A repeating timer owned by its creator; it ticks only while enabled and
// only from the event pump (never inside another call).
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int ms) = 0;  // restarts a running timer
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
};

// Local wall-clock time.
struct DateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace velor::ui
