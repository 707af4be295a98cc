// Fixtures shared by the engine's tests: a scratch folder per test and small
// helpers to make data files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

}  // namespace velor::engine::testing
