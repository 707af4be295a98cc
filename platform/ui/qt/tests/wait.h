// Waits of the Qt tests for what an asynchronous step brings (a paint, a
// queued call, a window, another process's answer): the test runs events
// until the value it reads is the one it expects, and the assertion then
// shows the last value seen. The deadline only decides how long a failing
// wait takes: it is long enough for two cores shared by ten busy processes
// each, and costs nothing when the value comes at once.
#pragma once

#include <QTest>

namespace velor::ui::qt::test {

// How long a test waits for something that is to come. Programs that wait
// this long more than a few times in one test raise their ctest TIMEOUT to
// stay above the sum of their deadlines.
inline constexpr int kWaitMs = 120000;

// How long a test watches for something that must not come (a window that
// a key must not open, a second report). Such a check can only miss a late
// arrival on a slow machine, never fail falsely.
inline constexpr int kQuietMs = 300;

// Runs events until `read()` equals `want` or `ms` pass; returns the last
// value read, to be compared by the caller's assertion:
//   EXPECT_EQ(WaitForValue([&] { return label->text(); }, want), want);
template <typename Read, typename Want>
auto WaitForValue(Read read, const Want& want, int ms = kWaitMs) {
  auto seen = read();
  (void)QTest::qWaitFor(
      [&] {
        seen = read();
        return seen == want;
      },
      ms);
  return seen;
}

}  // namespace velor::ui::qt::test
