// The fixture writer's archives are archives Debian's unzip agrees with,
// encrypted entries included, so the updater's tests stand on real zip files.
#include "zipwriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velor::updtest {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZipWriter, UnzipExtractsEveryKindOfEntry) {
  std::string dir = "/tmp/zipwriter_test_XXXXXX";
  ASSERT_TRUE(::mkdtemp(dir.data()));
  const std::vector<ZipEntry> entries = {
      {.name = "deflated.txt", .data = std::string(50000, 'd') + "end"},
      {.name = "stored.bin", .data = std::string("\0\1\2stored", 9), .deflate = false},
      {.name = "secret.txt", .data = "encrypted, CRC check byte", .encrypt = true},
      {.name = "sub/descriptor.txt", .data = std::string(3000, 'e'), .encrypt = true,
       .descriptor = true},
      {.name = "plain-descriptor.txt", .data = "after the data", .descriptor = true},
  };
  {
    std::ofstream(dir + "/a.zip", std::ios::binary) << MakeZip(entries, "quopa", "comment");
  }
  ASSERT_EQ(std::system(("unzip -tq -P quopa " + dir + "/a.zip > /dev/null").c_str()), 0);
  for (const ZipEntry& e : entries) {
    const std::string out = dir + "/out";
    ASSERT_EQ(std::system(("unzip -p -P quopa " + dir + "/a.zip " + e.name + " > " + out).c_str()), 0);
    EXPECT_EQ(Slurp(out), e.data) << e.name;
  }
  // With the wrong password unzip refuses the encrypted entries.
  EXPECT_NE(std::system(("unzip -tq -P other " + dir + "/a.zip > /dev/null 2>&1").c_str()), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velor::updtest
