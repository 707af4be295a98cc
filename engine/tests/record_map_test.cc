// Record files larger than the record cache are read through a memory map.
// The map is invisible: reads return what the file holds after the slot's
// own writes, appends and cuts; a file cut by someone else gives the read
// codes of a short file, never a bus error; in network mode a shared slot
// maps nothing and reads the file every time.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "codes.h"
#include "dtf.h"
#include "dtf_format.h"
#include "dtf_io.h"
#include "env.h"
#include "fault/fault.h"
#include "file_map.h"
#include "handle.h"
#include "idf_open.h"
#include "record_read.h"
#include "record_write.h"
#include "search_key.h"
#include "test_support.h"

namespace velor::engine {
namespace {

namespace fault = velor::fault;
using testing::TempDir;

constexpr std::size_t kCacheBytes = 4 * kDataBlockSize;
constexpr std::size_t kRecord = 200;

std::vector<std::uint8_t> Filled(std::size_t n, int seed) {
  std::vector<std::uint8_t> r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(seed * 31 + i);
  return r;
}

// A slot over a type-0 file of `records` records of kRecord bytes (far more
// than the cache of four blocks holds), record i filled from seed i.
class MappedSlot : public ::testing::Test {
 protected:
  void Open(std::uint32_t flags, int records) {
    fault::Reset();
    path_ = dir_.File("m.dtf");
    testing::MakeType0(path_);
    ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);
    SetDataCacheBytes(env_, kCacheBytes);
    DtfSlot* writer = nullptr;
    ASSERT_EQ(dtfOpenFile(env_, path_.c_str(), &writer, 9), 0);
    at_.resize(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) ASSERT_EQ(dtfPut(writer, &at_[i], Filled(kRecord, i)), 0);
    ASSERT_EQ(dtfCloseFile(writer), 0);
    ASSERT_EQ(dtfOpenFile(env_, path_.c_str(), &slot_, flags), 0);
  }
  void TearDown() override {
    fault::Reset();
    dbFreeEnv(env_);
    NetworkMode = 0;
  }
  // Record i read through the slot: its code, and the bytes into `out`.
  std::int32_t Read(int i, std::vector<std::uint8_t>& out) {
    out.assign(kRecord, 0);
    DtfPosition p{at_[static_cast<std::size_t>(i)].offset, 0};
    return dtfGet(slot_, &p, out, 0, 0);
  }

  TempDir dir_;
  std::string path_;
  DbEnvironment* env_ = nullptr;
  DtfSlot* slot_ = nullptr;
  std::vector<DtfPosition> at_;
};

TEST_F(MappedSlot, ReadsComeFromTheMapAndSeeTheSlotsOwnWrites) {
  NetworkMode = 0;
  Open(9, 400);              // an exclusive read-write slot; 400 slots of 208 bytes: 83 KiB
  slot_->write_back = true;  // as an exclusive read-write index handle's
  std::vector<std::uint8_t> got;
  fault::Reset();
  for (int i : {399, 3, 250, 3}) {
    ASSERT_EQ(Read(i, got), 0);
    EXPECT_EQ(got, Filled(kRecord, i)) << i;
  }
  EXPECT_TRUE(slot_->map.mapped());
  EXPECT_EQ(fault::Calls(fault::Op::kRead), 0) << "served by the map";

  // A rewrite through the slot is read back new (held back in the cache as
  // a dirty block until written back, then through the map).
  DtfPosition p = at_[250];
  ASSERT_EQ(dtfRewrite(slot_, &p, Filled(kRecord, 9999)), 0);
  ASSERT_EQ(Read(250, got), 0);
  EXPECT_EQ(got, Filled(kRecord, 9999));
  DtfWriteBack(slot_);
  ASSERT_EQ(Read(250, got), 0);
  EXPECT_EQ(got, Filled(kRecord, 9999)) << "after the write-back";

  // Records appended far beyond what was mapped, written back to the file,
  // read back; so does a delete.
  const std::uint64_t mapped = slot_->map.length();
  std::vector<DtfPosition> more;
  std::vector<std::uint8_t> big = Filled(60000, 7);
  while (more.empty() || more.back().offset < mapped + 4 * kDataBlockSize) {
    more.emplace_back();
    ASSERT_EQ(dtfPut(slot_, &more.back(), big), 0);
  }
  DtfWriteBack(slot_);
  for (DtfPosition q : {more.front(), more.back()}) {
    std::vector<std::uint8_t> back(big.size());
    q.length = 0;
    ASSERT_EQ(dtfGet(slot_, &q, back, 0, 0), 0);
    EXPECT_EQ(back, big);
  }
  p = at_[3];
  ASSERT_EQ(dtfDel(slot_, &p), 0);
  DtfWriteBack(slot_);
  EXPECT_EQ(Read(3, got), kDbRecordDeleted);
  ASSERT_EQ(Read(399, got), 0);
  EXPECT_EQ(got, Filled(kRecord, 399));
}

TEST_F(MappedSlot, AWriteThroughSlotsAppendsAndCutsShowAtOnce) {
  NetworkMode = 0;
  Open(10, 400);  // shared read-write with network mode off: written through
  ASSERT_TRUE(DtfSlotCaches(slot_));
  std::vector<std::uint8_t> got;
  ASSERT_EQ(Read(10, got), 0);
  ASSERT_TRUE(slot_->map.mapped());
  DtfPosition extra{};
  ASSERT_EQ(dtfPut(slot_, &extra, Filled(kRecord, 500)), 0);
  std::vector<std::uint8_t> back(kRecord);
  DtfPosition q{extra.offset, 0};
  ASSERT_EQ(dtfGet(slot_, &q, back, 0, 0), 0);
  EXPECT_EQ(back, Filled(kRecord, 500));
  // The slot cuts its own file: the record beyond reads past the end.
  ASSERT_EQ(DtfCut(slot_, at_[300].offset - kDtfHeaderSize), 0u);
  EXPECT_EQ(Read(300, got), kDbReadPastEnd);
  EXPECT_EQ(Read(399, got), kDbReadPastEnd);
  ASSERT_EQ(Read(299, got), 0);
  EXPECT_EQ(got, Filled(kRecord, 299));
}

// Someone else cuts the file under the map: the reads beyond the new end
// give the codes of a short file, those before it their bytes.
TEST_F(MappedSlot, AFileCutBySomeoneElseGivesReadCodesNotABusError) {
  NetworkMode = 0;
  Open(5, 400);  // exclusive read-only, as the program opens its tables
  std::vector<std::uint8_t> got;
  ASSERT_EQ(Read(399, got), 0);
  ASSERT_TRUE(slot_->map.mapped());
  // Cut inside record 200's data: its header is whole, its data short.
  ASSERT_EQ(truncate(path_.c_str(), at_[200].offset + 20), 0);
  struct Case {
    int record;
    std::int32_t code;
    const char* what;
  };
  const Case cases[] = {
      {399, kDbReadPastEnd, "wholly beyond the cut, far pages"},
      {201, kDbReadPastEnd, "wholly beyond the cut"},
      {200, kDbDtfDamaged, "cut inside its data"},
      {10, 0, "before the cut"},
      {399, kDbReadPastEnd, "beyond again, after the slot noticed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.record, got), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(got, Filled(kRecord, c.record)) << c.what;
    }
  }
  // Grown back by someone else: read afresh.
  ASSERT_EQ(truncate(path_.c_str(), 0), 0);
  EXPECT_EQ(Read(10, got), kDbReadPastEnd);
}

// A read takes the record's header and data from the map in place, with its
// length known or not: the header's codes, a part of the record, and the
// codes of a file cut by someone else are those of the read through the file.
TEST_F(MappedSlot, ReadsCheckInPlaceAndSeeACut) {
  NetworkMode = 0;
  Open(5, 400);
  std::vector<std::uint8_t> got;
  ASSERT_EQ(Read(399, got), 0);
  ASSERT_TRUE(slot_->map.mapped());
  // Record 7 marked deleted by someone else (the slot is told to forget).
  std::uint8_t deleted[kDtfHeaderSize];
  EncodeRecordHeader(
      {0, kRecord, static_cast<std::uint8_t>(SizeClass(kRecord + kDtfHeaderSize)), kDtfDeleted},
      deleted);
  FILE* f = std::fopen(path_.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, at_[7].offset - kDtfHeaderSize, SEEK_SET);
  std::fwrite(deleted, 1, sizeof deleted, f);
  std::fclose(f);
  DtfForget(slot_);
  struct Case {
    int record;
    std::uint16_t length;  // the length the position names (0: not known)
    std::uint32_t offset, count;
    bool cut_first;  // the file is cut inside record 200's data before
    std::int32_t code;
    const char* what;
  };
  const Case cases[] = {
      {10, kRecord, 0, 0, false, 0, "whole"},
      {11, kRecord, 50, 20, false, 0, "a part"},
      {12, kRecord, 190, 0, false, 0, "to the end"},
      {13, kRecord - 1, 0, 0, false, kDbRecordChanged, "another length"},
      {7, kRecord, 0, 0, false, kDbRecordDeleted, "deleted"},
      {14, 0, 0, 0, false, 0, "whole, length not known"},
      {15, 0, 60, 30, false, 0, "a part, length not known"},
      {16, 0, kRecord + 5, 0, false, 0, "past its end, length not known: the whole"},
      {7, 0, 0, 0, false, kDbRecordDeleted, "deleted, length not known"},
      {399, kRecord, 0, 0, true, kDbReadPastEnd, "wholly beyond the cut, far pages"},
      {201, kRecord, 0, 0, false, kDbReadPastEnd, "wholly beyond the cut"},
      {202, 0, 0, 0, false, kDbReadPastEnd, "wholly beyond the cut, length not known"},
      {200, kRecord, 0, 0, false, kDbDtfDamaged, "cut inside its data"},
      {200, 0, 0, 0, false, kDbDtfDamaged, "cut inside its data, length not known"},
      {200, kRecord, 10, 5, false, 0, "the part before the cut"},
      {200, 0, 10, 5, false, 0, "the part before the cut, length not known"},
      {10, kRecord, 0, 0, false, 0, "before the cut, mapped again"},
      {17, 0, 0, 0, false, 0, "before the cut, length not known"},
  };
  for (const Case& c : cases) {
    if (c.cut_first) {
      ASSERT_EQ(truncate(path_.c_str(), at_[200].offset + 20), 0);
    }
    const std::uint32_t from = c.offset < kRecord ? c.offset : 0;
    const std::uint32_t n = c.count ? c.count : kRecord - from;
    std::vector<std::uint8_t> out(n, 0);
    DtfPosition p{at_[static_cast<std::size_t>(c.record)].offset, c.length};
    EXPECT_EQ(dtfGet(slot_, &p, out, c.offset, c.count), c.code) << c.what;
    if (c.code == 0) {
      const std::vector<std::uint8_t> whole = Filled(kRecord, c.record);
      EXPECT_EQ(out, std::vector<std::uint8_t>(whole.begin() + from, whole.begin() + from + n))
          << c.what;
      EXPECT_EQ(p.length, kRecord) << c.what;
    }
  }
  EXPECT_TRUE(slot_->map.mapped());
}

TEST_F(MappedSlot, NetworkModeMapsNothingAndReadsAfresh) {
  NetworkMode = 1;
  Open(10, 400);
  ASSERT_FALSE(DtfSlotCaches(slot_));
  std::vector<std::uint8_t> got;
  fault::Reset();
  ASSERT_EQ(Read(100, got), 0);
  EXPECT_FALSE(slot_->map.mapped());
  EXPECT_GT(fault::Calls(fault::Op::kRead), 0) << "read from the file";
  // Another writer's change is seen at the next read.
  const std::vector<std::uint8_t> other = Filled(kRecord, 4242);
  FILE* f = std::fopen(path_.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, at_[100].offset, SEEK_SET);
  std::fwrite(other.data(), 1, other.size(), f);
  std::fclose(f);
  ASSERT_EQ(Read(100, got), 0);
  EXPECT_EQ(got, other);
  ASSERT_EQ(truncate(path_.c_str(), at_[50].offset), 0);
  EXPECT_EQ(Read(100, got), kDbReadPastEnd);
}

// An index file larger than the page cache, on a handle that takes no
// locks, is read through a map on a cache miss: every record is found by
// key, the handle's own clear and inserts are read back, and a file cut by
// someone else takes the page read's fatal path instead of a bus error.
class MappedIndex : public ::testing::Test {
 protected:
  static constexpr int kRecords = 3000;
  void SetUp() override {
    NetworkMode = 0;
    path_ = dir_.File("i.idf");
    ASSERT_EQ(dbAllocEnv(&env_, 8, 0), 0);  // 8 pages of 1 KiB: far less than the index
    SetDataCacheBytes(env_, kCacheBytes);   // and less than the record file
    std::memset(&spec_, 0, sizeof spec_);
    spec_.record_length = 16;
    spec_.page_size = 1024;
    spec_.key_count = 1;
    spec_.keys[0].part_count = 1;
    spec_.keys[0].parts[0] = DbKeyPart{0, 8, 0};
    DbHandle* h = dbCreateOpen(env_, path_.c_str(), nullptr, 0, &spec_, 9);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      std::uint8_t r[16];
      Fill(r, i);
      ASSERT_EQ(dbIns(h, r, sizeof r), 0);
    }
    ASSERT_EQ(dbCloseFile(h), 0);
  }
  void TearDown() override { dbFreeEnv(env_); }
  static void Fill(std::uint8_t* r, int i) {
    std::snprintf(reinterpret_cast<char*>(r), 16, "%08d", (i * 7919) % 100000);
    for (int k = 8; k < 16; ++k) r[k] = static_cast<std::uint8_t>(i + k);
  }
  // Reads record i by its key: the code, and whether its bytes are right.
  std::int32_t ReadByKey(DbHandle* h, int i, bool* right) {
    std::uint8_t want[16], got[16] = {};
    Fill(want, i);
    dbSetKeyOpaque(h, want, 8);
    const std::int32_t code =
        dbReadRecord(h, 0, ReadBuffer{std::span<std::uint8_t>(got), true}, nullptr, 0, 0);
    *right = std::memcmp(want, got, sizeof got) == 0;
    return code;
  }

  TempDir dir_;
  std::string path_;
  DbEnvironment* env_ = nullptr;
  DbFileSpec spec_;
};

TEST_F(MappedIndex, RecordsAreFoundAndTheHandlesOwnChangesReadBack) {
  DbHandle* h = dbOpenFile(env_, path_.c_str(), nullptr, nullptr, 9);
  ASSERT_NE(h, nullptr);
  fault::Reset();
  bool right = false;
  for (int i = 0; i < kRecords; i += 7) {
    ASSERT_EQ(ReadByKey(h, (i * 13) % kRecords, &right), 0) << i;
    ASSERT_TRUE(right) << i;
  }
  EXPECT_TRUE(h->index_map.mapped());
  EXPECT_EQ(fault::Calls(fault::Op::kRead), 0) << "misses served by the maps";
  ASSERT_EQ(dbClearIdfFile(h), 0);
  EXPECT_EQ(ReadByKey(h, 5, &right), kDbNotFound) << "the cleared index";
  for (int i = 0; i < 600; ++i) {
    std::uint8_t r[16];
    Fill(r, kRecords + i);
    ASSERT_EQ(dbIns(h, r, sizeof r), 0);
  }
  ASSERT_EQ(dbFlushFile(h), 0);
  for (int i = 0; i < 600; i += 3) {
    ASSERT_EQ(ReadByKey(h, kRecords + i, &right), 0) << i;
    ASSERT_TRUE(right) << i;
  }
  EXPECT_EQ(ReadByKey(h, 5, &right), kDbNotFound);
  fault::Reset();
  dbCloseFile(h);
}

TEST_F(MappedIndex, AnIndexCutBySomeoneElseTakesTheReadsFatalPath) {
  DbHandle* h = dbOpenFile(env_, path_.c_str(), nullptr, nullptr, 5);
  ASSERT_NE(h, nullptr);
  bool right = false;
  for (int i = 0; i < kRecords; i += 11) ASSERT_EQ(ReadByKey(h, i, &right), 0);
  ASSERT_TRUE(h->index_map.mapped());
  EXPECT_DEATH(
      {
        if (truncate(path_.c_str(), 2 * 1024) != 0) std::abort();
        for (int i = 0; i < kRecords; ++i) ReadByKey(h, (i * 17) % kRecords, &right);
      },
      "ReadPage");
  dbCloseFile(h);
}

// A bus error outside the engine's maps is not swallowed: it still ends the
// process as it would without the engine.
TEST(FileMapGuard, AForeignBusErrorStillEndsTheProcess) {
  TempDir dir;
  const std::string path = dir.File("f.bin");
  testing::WriteBytes(path, std::vector<std::uint8_t>(3 * 4096, 1));
  // The guard is installed by the engine's first map.
  FileMap map;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(map.Map(fileno(f), 3 * 4096));
    std::fclose(f);
  }
  EXPECT_DEATH(
      {
        FILE* f = std::fopen(path.c_str(), "rb");
        auto* p = static_cast<volatile std::uint8_t*>(
            mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fileno(f), 0));
        if (truncate(path.c_str(), 0) != 0) std::abort();
        std::printf("%d\n", p[2 * 4096]);
      },
      "");
  map.Unmap();
}

}  // namespace
}  // namespace velor::engine
