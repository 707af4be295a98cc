// An offscreen screen of a test program's own size (at 96 dpi), set before
// its application starts: the offscreen platform reads the screen from a
// configuration file named in QT_QPA_PLATFORM.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velor::ui::qt::test {

// Writes the configuration under the temporary folder (one file per
// `name` and process) and points QT_QPA_PLATFORM at it; returns true, so
// that a program can call it in the initialiser of a namespace constant.
inline bool UseOffscreenScreen(const std::string& name, int width, int height) {
  const std::string path =
      std::string(P_tmpdir) + "/" + name + "_screen_" + std::to_string(getpid()) + ".json";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    const std::string config = R"({"screens":[{"name":"S","x":0,"y":0,"width":)" +
                               std::to_string(width) + R"(,"height":)" + std::to_string(height) +
                               R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    std::fputs(config.c_str(), f);
    std::fclose(f);
  }
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
}

}  // namespace velor::ui::qt::test
