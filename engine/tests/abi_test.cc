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

// A two-key specification: a 20-byte text and a 4-byte number behind it.
DbFileSpec TwoKeys(uint16_t page_size) {
  DbFileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.record_length = 40;
  spec.key_count = 2;
  spec.page_size = page_size;
  spec.keys[0].part_count = 1;
  spec.keys[0].parts[0] = {0, 20, 0};
  spec.keys[1].part_count = 1;
  spec.keys[1].flags = 1;
  spec.keys[1].parts[0] = {20, 4, 2};
  return spec;
}

TEST(Brix32Library, IndexFileLifecycle) {
  TempDir dir;
  EXPECT_EQ(dbSetNetwork(0), 0);
  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 8, 0), 0);
  const DbFileSpec spec = TwoKeys(1024);
  const std::string idf = dir.File("Tabla.idf");
  ASSERT_EQ(dbCreateFiles(env, idf.c_str(), nullptr, 0, &spec), 0);
  EXPECT_EQ(dbExistFile(dir.File("Tabla.dtf").c_str()), 1);

  // Opened exclusive and read-only, as the main program does; the
  // specification is checked against the header and read back.
  DbHandle* h = dbOpenFile(env, (dir.path() + "\\TABLA.IDF").c_str(), nullptr, &spec,
                           DB_ACCESS_EXCLUSIVE | DB_ACCESS_READONLY);
  ASSERT_NE(h, nullptr);
  DbFileSpec back;
  ASSERT_EQ(dbGetFileSpec(h, &back), 0);
  EXPECT_EQ(back.record_length, 40);
  EXPECT_EQ(back.key_count, 2);
  EXPECT_EQ(back.page_size, 1024);
  EXPECT_EQ(back.keys[1].flags, 1);
  EXPECT_EQ(back.keys[1].parts[0].offset, 20);
  EXPECT_EQ(back.keys[1].parts[0].type, 2);
  EXPECT_EQ(back.sort_name, nullptr);
  EXPECT_EQ(dbGetFileSpec(h, nullptr), 17785);

  // A second exclusive handle is refused by the first one's share mode: it
  // comes back not open, and its first operation reports the conflict.
  DbHandle* second = dbOpenFile(env, idf.c_str(), nullptr, nullptr, 9);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dbGetErrCode(env), 0);
  EXPECT_EQ(dbLockFile(second), 17787);

  // Temporary close and reopen on use; locks nest without network mode.
  EXPECT_EQ(dbTempCloseFile(h), 0);
  EXPECT_EQ(dbLockFile(h), 0);
  EXPECT_EQ(dbUnlockFile(h), 0);
  EXPECT_EQ(dbFlushFile(h), 0);
  EXPECT_EQ(dbLockAll(env), 0);
  EXPECT_EQ(dbUnlockAll(env), 0);
  EXPECT_EQ(dbTempCloseAll(env), 0);
  EXPECT_EQ(dbCloseFile(h), 0);
  EXPECT_EQ(dbLockFile(second), 0);  // the conflict is gone
  EXPECT_EQ(dbCloseFile(second), 0);
  EXPECT_EQ(dbCloseFile(nullptr), 0);

  int32_t slots = 0;
  uint32_t hits = 1, misses = 1;
  dbGetCacheStats(env, &slots, &hits, &misses);
  EXPECT_EQ(slots, 8);
  EXPECT_EQ(hits, 0u);
  EXPECT_EQ(misses, 0u);  // a fresh file's tree has no pages to read
  dbSetLockWaitCallback(env, nullptr);
  dbSetLockWaitEnabled(env, 0);
  dbSetCheckLocks(env, 0);
  dbFreeEnv(env);
}

TEST(Brix32Library, RecordWrites) {
  TempDir dir;
  dbSetNetwork(0);
  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 8, 0), 0);
  const DbFileSpec spec = TwoKeys(1024);
  const std::string idf = dir.File("w.idf");
  DbHandle* h =
      dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  ASSERT_NE(h, nullptr);
  char record[40] = "first";
  ASSERT_EQ(dbIns(h, record, sizeof record), 0);
  EXPECT_EQ(dbIns(h, record, sizeof record), 17780);
  std::memcpy(record, "second", 7);
  ASSERT_EQ(dbIns(h, record, sizeof record), 0);
  std::memcpy(record, "third", 6);
  ASSERT_EQ(dbUpdate(h, record, sizeof record), 0);  // the current record: "second"
  ASSERT_EQ(dbUpdateInPlace(h, record, sizeof record), 0);
  ASSERT_EQ(dbDel(h), 0);
  int32_t next = 0;
  EXPECT_EQ(dbNextCounterLong(h, 1, &next), 0);  // key 1: one i32 part; "first" holds 0
  EXPECT_EQ(next, 1);
  EXPECT_EQ(dbNextCounterLong(h, 0, &next), 17785);  // a text key
  uint16_t small = 0;
  EXPECT_EQ(dbNextCounterShort(h, 1, &small), 17785);
  ASSERT_EQ(dbClearIdfFile(h), 0);
  DtfPosition pos{1032, 40};
  EXPECT_EQ(dbInsIDF(h, nullptr, &pos), 0);  // "first" indexed again from the data file
  EXPECT_EQ(dbInsIDF(h, nullptr, nullptr), 17785);
  EXPECT_EQ(dbCloseFile(h), 0);
  dbFreeEnv(env);
}

TEST(Brix32Library, IndexFileFailuresLeaveTheirCode) {
  TempDir dir;
  DbEnvironment* env = nullptr;
  ASSERT_EQ(dbAllocEnv(&env, 0, 0), 0);
  DbFileSpec spec = TwoKeys(1000);
  const std::string idf = dir.File("t.idf");
  EXPECT_EQ(dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec, 5), nullptr);
  EXPECT_EQ(dbGetErrCode(env), 17812);
  EXPECT_EQ(dbExistFile(idf.c_str()), 0);
  EXPECT_EQ(dbOpenFile(env, idf.c_str(), nullptr, nullptr, 5), nullptr);
  EXPECT_EQ(dbGetErrCode(env), 17795);
  ASSERT_NE(dbGetErrMsg(env, 0), nullptr);
  EXPECT_STREQ(dbGetErrMsg(env, 0), "No existe archivo IDF");
  EXPECT_EQ(dbOpenFile(env, idf.c_str(), nullptr, nullptr, 3), nullptr);
  EXPECT_EQ(dbGetErrCode(env), 17815);

  spec = TwoKeys(2048);
  DbHandle* h = dbCreateOpen(env, idf.c_str(), nullptr, 0, &spec, 10);
  ASSERT_NE(h, nullptr);
  spec.keys[1].parts[0].type = 1;  // differs from the file
  EXPECT_EQ(dbOpenFile(env, idf.c_str(), nullptr, &spec, 10), nullptr);
  EXPECT_EQ(dbGetErrCode(env), 17811);
  uint16_t detail = 7;
  EXPECT_EQ(dbGetErrorDetail(env, &detail), 17811);
  EXPECT_EQ(detail, 0);
  dbCloseAll(env);
  dbFreeEnv(env);
}

}  // namespace
