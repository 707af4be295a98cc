// navi32 carries the project's version record, as the libraries do, and
// its dynamic section names the two libraries it runs on with the search
// path that finds them beside the program.
#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "version/verinfo.h"

namespace velor::version {
namespace {

TEST(Navi32Version, TheProgramCarriesItsRecord) {
  TVersionInfo info;
  ASSERT_TRUE(info.Load(NAVI32_EXE));
  EXPECT_EQ(info.major, 8);
  EXPECT_EQ(info.minor, 24);
  EXPECT_EQ(info.ProductName, "dbVelor");
  EXPECT_EQ(info.InternalName, "navi32");
  EXPECT_EQ(info.OriginalFilename, "navi32");
  EXPECT_EQ(info.ProductVersion, VERSION_TEXT);
}

TEST(Navi32Version, TheProgramNeedsBothLibrariesFromItsOwnFolder) {
  FILE* pipe = popen(READELF " -d '" NAVI32_EXE "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::string dynamic;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) dynamic.append(buf, n);
  ASSERT_EQ(pclose(pipe), 0) << dynamic;
  // The bracketed values of the entries of each tag.
  std::map<std::string, std::set<std::string>> entries;
  std::istringstream lines(dynamic);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tag = line.find('('), tag_end = line.find(')');
    const std::size_t value = line.find('['), value_end = line.rfind(']');
    if (tag == std::string::npos || tag_end == std::string::npos || value == std::string::npos ||
        value_end == std::string::npos || value_end < value)
      continue;
    entries[line.substr(tag + 1, tag_end - tag - 1)].insert(
        line.substr(value + 1, value_end - value - 1));
  }
  EXPECT_TRUE(entries["NEEDED"].count("libbrix32.so")) << dynamic;
  EXPECT_TRUE(entries["NEEDED"].count("libvask32.so")) << dynamic;
  EXPECT_EQ(entries["RPATH"], std::set<std::string>{"$ORIGIN"}) << dynamic;
  // A RUNPATH would put LD_LIBRARY_PATH before the program's folder.
  EXPECT_TRUE(entries["RUNPATH"].empty()) << dynamic;
}

}  // namespace
}  // namespace velor::version
