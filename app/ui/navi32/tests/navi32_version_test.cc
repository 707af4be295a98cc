// navi32 carries the project's version record, as the libraries do.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velor::version
