// Fixtures shared by the engine's tests: a scratch folder per test and small
// helpers to make data files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "scratch_files.h"

namespace velor::engine::testing {

// A new, empty type-0 data file: 1024 zero bytes.
inline void MakeType0(const std::string& path) {
  WriteBytes(path, std::vector<std::uint8_t>(1024));
}
// A new, empty type-2 data file.
inline void MakeType2(const std::string& path) {
  WriteBytes(path, {});
}

inline std::uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Runs `open` (which opens `path`, say a FIFO) on a thread of its own and
// returns its result. An open still waiting after 20 s (for a FIFO's writer)
// fails the test; a writer is then opened on `path` so that it returns.
template <typename Open>
auto OpenNotWaiting(const std::string& path, Open open) {
  auto done = std::async(std::launch::async, open);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
    ADD_FAILURE() << "the open of the FIFO " << path << " waits for a writer";
    int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    auto result = done.get();
    if (writer >= 0) ::close(writer);
    return result;
  }
  return done.get();
}

}  // namespace velor::engine::testing
