// Reads through libbrix32.so, as outside callers make them: the buffer size
// 0 of the export (no bound, no zeroing), the two-call read of a record of
// unknown length, positioned reads, counts, names and the codes left behind.
// The table is written by the bulk loader with the engine's static library;
// every read goes through the shared library's exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brix32.h"
#include "bulk_loader.h"
#include "test_support.h"

namespace {

namespace eng = velor::engine;
using eng::testing::Record;

constexpr std::uint16_t kLength = 60;

class SearchAbiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::DbEnvironment* loader_env = nullptr;
    ASSERT_EQ(eng::dbAllocEnv(&loader_env, 8, 0), 0);
    DbFileSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.record_length = kLength;
    spec.page_size = 1024;
    spec.key_count = 2;
    spec.keys[0].part_count = 1;
    spec.keys[0].parts[0] = DbKeyPart{0, 10, 0};
    spec.keys[1].part_count = 1;
    spec.keys[1].flags = 1;
    spec.keys[1].parts[0] = DbKeyPart{10, 2, 1};
    for (int i = 0; i < 40; ++i) {
      Record r(kLength, 0);
      std::snprintf(reinterpret_cast<char*>(r.data()), 10, "C%03d", i);
      r[10] = static_cast<std::uint8_t>(i % 4);
      for (int b = 12; b < kLength; ++b)
        r[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(i + b);
      records_.push_back(r);
    }
    loaded_ = eng::testing::BulkLoad(loader_env, dir_.File("abi.idf"), spec, records_);
    eng::dbFreeEnv(loader_env);
    dbSetNetwork(0);
    ASSERT_EQ(dbAllocEnv(&env_, 16, 0), 0);
    h_ = dbOpenFile(env_, loaded_.index_path.c_str(), nullptr, nullptr,
                    DB_ACCESS_EXCLUSIVE | DB_ACCESS_READONLY);
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override { dbFreeEnv(env_); }

  eng::testing::TempDir dir_;
  std::vector<Record> records_;
  eng::testing::Loaded loaded_;
  DbEnvironment* env_ = nullptr;
  DbHandle* h_ = nullptr;
};

TEST_F(SearchAbiTest, SizeZeroReadsTheWholeRecordWithoutABound) {
  ASSERT_EQ(dbSelectKey(h_, 0), 0);
  ASSERT_EQ(dbSetKeyOpaque(h_, "C007", 4), 0);
  // The two-call read: position without a buffer to learn the length, then
  // mode 10 with size 0 and count = the length.
  uint16_t length = 0;
  ASSERT_EQ(dbReadRecord(h_, 0, nullptr, 0, &length, 0, 0), 0);
  EXPECT_EQ(length, kLength);
  std::vector<std::uint8_t> buf(kLength + 8, 0xEE);
  ASSERT_EQ(dbReadRecord(h_, 10, buf.data(), 0, nullptr, 0, length), 0);
  EXPECT_TRUE(std::equal(records_[7].begin(), records_[7].end(), buf.begin()));
  EXPECT_EQ(buf[kLength], 0xEE);  // size 0: nothing zeroed beyond the record
  // Size 0 and count 0: the whole record too.
  std::fill(buf.begin(), buf.end(), 0xEE);
  ASSERT_EQ(dbReadRecord(h_, 10, buf.data(), 0, &length, 0, 0), 0);
  EXPECT_TRUE(std::equal(records_[7].begin(), records_[7].end(), buf.begin()));
  // A real size zeroes that many bytes first, and offset/count pick a part.
  std::fill(buf.begin(), buf.end(), 0xEE);
  ASSERT_EQ(dbReadRecord(h_, 10, buf.data(), static_cast<uint16_t>(buf.size()), &length, 12, 4), 0);
  EXPECT_TRUE(std::equal(records_[7].begin() + 12, records_[7].begin() + 16, buf.begin()));
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(buf.back(), 0);
  EXPECT_EQ(dbGetErrCode(env_), 0);
  // A size below the bytes to read ends the process.
  EXPECT_EXIT(dbReadRecord(h_, 10, buf.data(), 20, nullptr, 0, 0), ::testing::ExitedWithCode(34),
              "dtfGet");
}

TEST_F(SearchAbiTest, ReadsCountsPositionsAndNames) {
  uint32_t count = 0;
  ASSERT_EQ(dbRecordCount(h_, &count), 0);
  EXPECT_EQ(count, 40u);
  std::vector<std::uint8_t> buf(kLength);
  uint16_t length = 0;
  // The chained key: value 2 holds records 2, 6, 10, ... in that order.
  ASSERT_EQ(dbReadByShort(h_, 0, buf.data(), kLength, &length, 1, 2), 0);
  EXPECT_EQ(buf, records_[2]);
  ASSERT_EQ(dbReadRecord(h_, 8, buf.data(), kLength, &length, 0, 0), 0);
  EXPECT_EQ(buf, records_[6]);
  uint32_t at = 0;
  ASSERT_EQ(dbCurrentRecordPosition(h_, &at), 0);
  EXPECT_EQ(at, +loaded_.positions[6].offset);
  // Positioned read, then the key goes on from it.
  ASSERT_EQ(
      dbReadPositionedRecord(h_, loaded_.positions[30].offset, buf.data(), kLength, &length, 0, 0),
      0);
  EXPECT_EQ(buf, records_[30]);
  ASSERT_EQ(dbReadRecord(h_, 6, buf.data(), kLength, &length, 0, 0), 0);
  EXPECT_EQ(buf, records_[34]);
  ASSERT_EQ(dbReadByFormat(h_, 0, buf.data(), kLength, &length, 0, "C%03d", 39), 0);
  EXPECT_EQ(buf, records_[39]);
  EXPECT_EQ(dbReadRecord(h_, 6, buf.data(), kLength, &length, 0, 0), 17779);
  EXPECT_EQ(dbGetErrCode(env_), 17779);
  EXPECT_EQ(dbCurrentRecordPosition(h_, nullptr), 17781);
  EXPECT_EQ(dbSelectKey(h_, 2), 17786);
  EXPECT_EQ(dbGetErrCode(env_), 17786);
  EXPECT_STREQ(dbIdfName(h_), "abi.idf");
  EXPECT_STREQ(dbDtfName(h_), "abi.dtf");
  EXPECT_EQ(std::string(dbPathName(h_)), dir_.path() + "/");
}

}  // namespace
