// The folder a benchmark builds its tariffs and files in: a new one under
// the system's temporary folder, named after the benchmark and its process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace velor::bench {

inline std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace velor::bench
