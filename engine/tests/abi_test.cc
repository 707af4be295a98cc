// libbrix32.so as a program outside the library uses it: only the exported
// entry points, through the public header.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "brix32.h"
#include "test_support.h"

namespace {

using velor::engine::testing::TempDir;

TEST(Brix32Library, RecordFileRoundTrip) {
  TempDir dir;
  // Two records by hand: "abc" live at 1024, "wxyz" deleted at 1040.
  std::vector<std::uint8_t> file(1024 + 32);
  const std::uint8_t live[8] = {0, 0, 0, 0, 3, 0, 0, 'A'};
  const std::uint8_t gone[8] = {0, 0, 0, 0, 4, 0, 0, 'D'};
  std::memcpy(&file[1024], live, 8);
  std::memcpy(&file[1032], "abc", 3);
  std::memcpy(&file[1040], gone, 8);
  std::memcpy(&file[1048], "wxyz", 4);
  file[0] = 0x10;  // class 0 free list: 1040
  file[1] = 0x04;
  velor::engine::testing::WriteBytes(dir.File("A.DTF"), file);

  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 0, 0), 0);
  DtfSlot* slot = nullptr;
  std::string windows_path = dir.path() + "\\a.dtf";
  ASSERT_EQ(dtfOpenFile(env, windows_path.c_str(), &slot, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READONLY),
            0);
  char buf[8];
  DtfPosition pos;
  int32_t deleted = -1;
  ASSERT_EQ(dtfFileStepFirst0(slot, buf, sizeof buf, &pos, &deleted, nullptr), 0);
  EXPECT_EQ(pos.offset, 1032u);
  EXPECT_EQ(pos.length, 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(deleted, 0);
  ASSERT_EQ(dtfFileStepNext0(slot, buf, sizeof buf, &pos, &deleted, nullptr), 0);
  EXPECT_STREQ(buf, "wxyz");
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(dtfFileStepNext0(slot, buf, sizeof buf, &pos, &deleted, nullptr), 17779);
  EXPECT_EQ(dbGetErrCode(env), 17779);
  EXPECT_EQ(dtfCloseFile(slot), 0);
  EXPECT_EQ(dbGetErrCode(env), 0);
  EXPECT_EQ(dtfCloseFile(slot), 17801);
  EXPECT_EQ(dtfOpenFile(env, dir.File("none.dtf").c_str(), &slot, 5), 17800);
  dbFreeEnv(env);
}

TEST(Brix32Library, TextsAndForwards) {
  ASSERT_NE(THFileErrMsg(2), nullptr);
  EXPECT_EQ(THFileErrMsg(31), nullptr);
  EXPECT_EQ(dbGetErrCode(nullptr), 0);
  int32_t used = 0;
  EXPECT_EQ(rsbufcount("a\rb|c\rd", '\r', &used), 3);
  EXPECT_EQ(used, 7);
  const char* start = nullptr;
  int32_t length = 0;
  EXPECT_EQ(rsbufget("a\rb|c\rd", 1, 1, '|', '\r', &start, &length), 0);
  EXPECT_EQ(std::string(start, static_cast<std::size_t>(length)), "c");
  EXPECT_EQ(c_getdisk(), 2);
  EXPECT_EQ(c_setdisk(7), 5);
  EXPECT_EQ(c_atoi("42"), 42);
  EXPECT_EQ(c_memcmp("ab", "ac", 2) < 0, true);
}

}  // namespace
