// The smaller windows' costs. Figure: TVersionInfo.Load of a program-sized
// file (40 MB of code before its record) over that of a small library (goal
// at most 2: only the headers, the section table and the record are read).
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "version/tests/elf_fixture.h"
#include "version/verinfo.h"
#include "version/version_block.h"

int main() {
  using namespace velor::version;
  namespace t = velor::version::testing;
  VersionRecord record;
  record.file_version[0] = 8, record.file_version[1] = 24;
  record.strings = {{"ProductName", "dbVelor"}, {"FileDescription", "navi32"}};
  const auto block = BuildVersionBlock(record);
  const auto dir = std::filesystem::temp_directory_path() / "bench_ui_secondary";
  std::filesystem::create_directories(dir);
  const std::string small = (dir / "small.so").string();
  const std::string large = (dir / "navi32").string();
  t::WriteFile(small, t::MakeElf({{".text", t::Bytes(4096, 0x90)}, {kSectionName, block}}));
  t::WriteFile(large, t::MakeElf({{".text", t::Bytes(40u << 20, 0x90)}, {kSectionName, block}}));

  TVersionInfo info;
  auto load = [&](const std::string& path) {
    return velor::bench::BestMs(50, [&] {
      if (!info.Load(path)) std::abort();
    });
  };
  const double small_ms = load(small);
  const double large_ms = load(large);
  velor::bench::Figure("ui.version.load.navi32_vs_small", large_ms / small_ms);
  std::filesystem::remove_all(dir);
  return 0;
}
