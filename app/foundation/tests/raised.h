// The exception a call raises, for tests that check its number or message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velor::foundation {

// The E that `call` raises; nullopt, and a test failure, when it raises none.
template <class E>
std::optional<E> Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no exception";
  return std::nullopt;
}

}  // namespace velor::foundation
