// A bounded wait for something another thread does: a test that waits on a
// flag fails with what did not come, instead of hanging the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velor::updater::testing {

// Yields until `done()` holds or `limit` has passed; on time-out records a
// failure naming `what` and returns false.
template <typename Done>
bool SpinUntil(Done done, const char* what,
               std::chrono::steady_clock::duration limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "timed out waiting for " << what;
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

}  // namespace velor::updater::testing
