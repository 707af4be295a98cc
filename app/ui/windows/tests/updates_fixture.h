// Temporary folders and file helpers for the update tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velor::navi::testing {

// A fresh folder under the build's temporary area, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navi-upd-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern + "/" : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs without a runtime folder: XDG_RUNTIME_DIR unset and TMPDIR a fresh
// folder (its path()) until the end of the scope.
class NoRuntimeFolder {
 public:
  NoRuntimeFolder() {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  ~NoRuntimeFolder() { unsetenv("TMPDIR"); }
  NoRuntimeFolder(const NoRuntimeFolder&) = delete;
  NoRuntimeFolder& operator=(const NoRuntimeFolder&) = delete;
  const std::string& path() const { return tmp_.path(); }

 private:
  TempDir tmp_;
};

inline void WriteFile(const std::string& path, const std::string& text = "x") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace velor::navi::testing
