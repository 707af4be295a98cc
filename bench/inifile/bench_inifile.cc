// Settings file scaling: a file of N keys (in 100-key sections, keys in
// reverse order) loaded, every key read, one value changed and saved, for
// N = 2000 and 20000. Prints "figure <name> <value>"; the ratio of the two
// times is the figure to watch (10x the keys in at most 12x the time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/xinifile.h"

namespace {

using velor::foundation::TXIniFile;

std::string Build(int keys) {
  std::string text;
  for (int s = 0; s * 100 < keys; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = std::min(keys - s * 100, 100) - 1; k >= 0; --k)
      text += "Key" + std::to_string(k) + "=value " + std::to_string(s * 100 + k) + "\r\n";
    text += "\r\n";
  }
  return text;
}

double RoundMs(const std::string& path, const std::string& image, int keys) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    std::ofstream(path, std::ios::binary) << image;
    const auto start = std::chrono::steady_clock::now();
    {
      TXIniFile ini(path);
      for (int i = 0; i < keys; ++i) {
        const std::string section = "Section" + std::to_string(i / 100);
        benchmark::DoNotOptimize(ini.ReadString(section, "Key" + std::to_string(i % 100), ""));
      }
      ini.WriteString("Section0", "Key0", "changed");
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "velor-ini-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const std::string path = dir + "/NAVI.INI";
  const double small = RoundMs(path, Build(2000), 2000);
  const double large = RoundMs(path, Build(20000), 20000);
  std::filesystem::remove_all(dir);
  std::printf("figure inifile_2000_keys_ms %.3f\n", small);
  std::printf("figure inifile_20000_keys_ms %.3f\n", large);
  std::printf("figure inifile_10x_keys_time_ratio %.3f\n", large / small);
  return 0;
}
