// Record files: size classes, store, read, rewrite and delete for types 0, 2
// and 4, the data-file slots, the scan and the read-back check.
#include "dtf.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "codes.h"
#include "dtf_format.h"
#include "dtf_io.h"
#include "env.h"
#include "filecheck/filecheck.h"
#include "registry.h"
#include "test_support.h"
#include "fault/fault.h"

namespace velor::engine {
namespace {

using testing::Bytes;
using testing::TempDir;
namespace fault = velor::fault;

// Exercises the record-file layer through its calls and then looks at the bytes on disk, so that
// both the returned codes and the file layout are pinned down. The fixture owns one environment,
// and path_ names the file that its byte-level helpers read and patch. Failures are provoked by
// arming the fault seam just before a call, and fatal ones run in a child process that works on
// the same file. The scan tests collect callback events in a global, and the last test compares
// random operations with an in-memory map.
std::vector<std::uint8_t> Record(std::size_t n, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> r(n);
  // With seed 1 the bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, the pattern repeats
  // only after 256 bytes, so a read shifted by a few bytes does not match.
  for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(seed + i * 7);
  return r;
}

TEST(SizeClasses, RuleAndInverseAgreeForEveryLength) {
  int previous = -1;
  for (std::uint32_t length = 1; length <= kDtfMaxRecord; ++length) {
    const std::uint32_t n = length + kDtfHeaderSize;
    // The class is chosen from the record length plus the 8-byte header. A length of 9 gives n =
    // 17, class 1 and a slot of 32 bytes.
    const int c = SizeClass(n);
    ASSERT_GE(c, previous) << length;
    ASSERT_LE(c, 254) << length;
    // Together with the next check this says that the class is the tightest fit: its slot holds n
    // bytes and the slot of the class below does not.
    ASSERT_GE(SlotSize(c), n) << length;
    if (c > 0) ASSERT_LT(SlotSize(c - 1), n) << length;
    // A completely filled slot must map back to its own class, for example 32 to class 1, or a
    // walk by SlotSize would disagree with the class chosen at store time.
    ASSERT_EQ(SizeClass(SlotSize(c)), c) << length;
    previous = c;
  }
  EXPECT_EQ(SizeClass(kDtfMaxSlot), 254);
  EXPECT_EQ(SlotSize(254), kDtfMaxSlot);
}

TEST(RecordHeader, ValidityRules) {
  struct Case {
    DtfRecordHeader h;
    bool valid;
    const char* what;
  };
  // The fields are link, length, class and status. Length 1 needs 9 bytes and so class 0, which is
  // why the same length with class 1 is refused. A link is accepted on a deleted header and
  // refused on a live one.
  const Case cases[] = {
      {{0, 1, 0, 'A'}, true, "live"},
      {{1048, 1, 0, 'D'}, true, "deleted with a link"},
      {{8, 1, 0, 'A'}, false, "live with a link"},
      {{0, 0, 0, 'A'}, false, "length 0"},
      {{0, 1, 1, 'A'}, false, "class does not match"},
      {{0, 1, 0, 'X'}, false, "unknown status"},
      {{0, 64505, 255, 'A'}, false, "too long"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordHeaderValid(c.h), c.valid) << c.what;
  std::uint8_t raw[8];
  EncodeRecordHeader({0x01020304, 0x0506, 7, 'D'}, raw);
  // On disk the header is little-endian: four bytes of link, two of length, then the class and the
  // status byte. The status is therefore the byte just before the record data, which other tests
  // read at offset - 1.
  const std::uint8_t expected[8] = {4, 3, 2, 1, 6, 5, 7, 'D'};
  EXPECT_EQ(std::memcmp(raw, expected, 8), 0);
  DtfRecordHeader back = DecodeRecordHeader(raw);
  EXPECT_EQ(back.link, 0x01020304u);
  EXPECT_EQ(back.length, 0x0506);
}

// Fixture for tests that need an environment and a temporary directory. The DtfSlot pointers it
// hands out point into the environment's own table, so tests close slots but do not delete them.
class DtfTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(velor::engine::dbAllocEnv(&env_, 8, 0), 0); }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave faults armed. They are cleared first so that
    // they hit neither dbFreeEnv nor the next test.
    fault::Reset();
    velor::engine::dbFreeEnv(env_);
  }
  // Returns nullptr after a failed open, because a function with a return value can use EXPECT but
  // not ASSERT. The default flags, 9, open for reading and writing and keep other openers out.
  DtfSlot* Open(const std::string& path, std::uint32_t flags = 9) {
    DtfSlot* slot = nullptr;
    EXPECT_EQ(velor::engine::dtfOpenFile(env_, path.c_str(), &slot, flags), 0);
    return slot;
  }
  // Also points path_ at the new file, so after a second call TableAt and PatchFile work on the
  // second file and no longer on the first.
  DtfSlot* NewType0(const std::string& name = "a.dtf", std::uint32_t flags = 9) {
    path_ = dir_.File(name);
    testing::MakeType0(path_);
    return Open(path_, flags);
  }
  // Returns the position of the data, which lies 8 bytes past the start of the slot in a type 0
  // file. A slot offset, as used in the table and in links, is therefore pos.offset - 8.
  DtfPosition Put(DtfSlot* slot, const std::vector<std::uint8_t>& data) {
    DtfPosition pos{0, 0};
    EXPECT_EQ(dtfPut(slot, &pos, data), 0);
    return pos;
  }
  // The buffer has room for the largest record, so the check that ends the process on a small
  // buffer cannot strike here. Taking pos by value keeps the caller's length as it was, and a
  // failed read gives an empty vector.
  std::vector<std::uint8_t> Get(DtfSlot* slot, DtfPosition pos) {
    std::vector<std::uint8_t> out(kDtfMaxRecord);
    std::int32_t code = dtfGet(slot, &pos, out, 0, 0);
    EXPECT_EQ(code, 0);
    out.resize(code == 0 ? pos.length : 0);
    return out;
  }
  // Entry c is four little-endian bytes at offset c * 4 and holds the slot offset of the first
  // deleted slot of that class. Zero means an empty list, as no slot can start inside the table.
  std::uint32_t TableAt(int c) {
    auto bytes = testing::ReadBytes(path_);
    return LoadU32(bytes.data() + c * 4);
  }
  // Replaces bytes in place and does not extend the file: offset plus the number of bytes must
  // stay within its present size.
  void PatchFile(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    auto all = testing::ReadBytes(path_);
    std::memcpy(all.data() + offset, bytes.data(), bytes.size());
    testing::WriteBytes(path_, all);
    ChangedOutside();
  }
  // The file was changed behind the engine, which an exclusive slot does not
  // expect: its slots forget the blocks and the end they kept.
  void ChangedOutside() {
    for (DtfSlot& s : env_->dtf_slots)
      if (s.use_count != 0) DtfForget(&s);
  }
  // For tests that fail the n-th read at the seam: every read goes to the file.
  void CacheOff() { SetDataCacheBytes(env_, 0); }

  TempDir dir_;
  std::string path_;
  DbEnvironment* env_ = nullptr;
};

TEST_F(DtfTest, StoresTakeTheSlotOfTheirClass) {
  DtfSlot* slot = NewType0();
  struct Case {
    std::size_t length;
    int c;
    std::uint32_t slot_size;
  };
  // The slot is the length plus 8, rounded up. Up to 1024 bytes the step is 16, so 1016 fills
  // class 63 exactly. One byte more needs 1025, and there the step is 32, which gives 1056.
  const Case cases[] = {{1, 0, 16},       {8, 0, 16},       {9, 1, 32},         {1016, 63, 1024},
                        {1017, 64, 1056}, {2040, 95, 2048}, {64504, 254, 64512}};
  // A new type 0 file holds nothing but its table of 1024 bytes, so the first slot starts there.
  std::uint64_t end = 1024;
  for (const Case& c : cases) {
    DtfPosition pos = Put(slot, Record(c.length));
    EXPECT_EQ(pos.offset, end + 8) << c.length;
    EXPECT_EQ(pos.length, c.length);
    // The file grows by the whole slot and not by the record: 9 bytes of data add 32 bytes.
    EXPECT_EQ(testing::FileSize(path_), end + c.slot_size) << c.length;
    auto bytes = testing::ReadBytes(path_);
    EXPECT_EQ(bytes[end + 6], c.c) << c.length;
    EXPECT_EQ(bytes[end + 7], 'A');
    EXPECT_EQ(Get(slot, pos), Record(c.length));
    end += c.slot_size;
  }
  DtfPosition pos{0, 0};
  // 64505 is one more than the largest record, since 64504 + 8 already fills the last class of
  // 64512 bytes. This refusal and the one for an empty record must both leave the file size alone.
  EXPECT_EQ(dtfPut(slot, &pos, Record(64505)), kDbRecordTooLarge);
  EXPECT_EQ(dtfPut(slot, &pos, {}), kDbNotAllowed);
  EXPECT_EQ(velor::engine::dbGetErrCode(env_), kDbNotAllowed);
  EXPECT_EQ(testing::FileSize(path_), end);
}

TEST_F(DtfTest, DeletedSlotsAreReusedLastInFirstOutWithinTheirClass) {
  DtfSlot* slot = NewType0();
  // Lengths 10 and 12 need 18 and 20 bytes, so both get 32-byte slots of class 1, at 1024 and
  // 1056. The 100-byte record needs 108 and goes to class 6.
  DtfPosition a = Put(slot, Record(10));
  DtfPosition b = Put(slot, Record(12));
  DtfPosition big = Put(slot, Record(100));
  EXPECT_EQ(a.offset, 1032u);
  EXPECT_EQ(b.offset, 1064u);
  ASSERT_EQ(dtfDel(slot, &a), 0);
  ASSERT_EQ(dtfDel(slot, &b), 0);
  // After both deletes the table names slot 1056, and the link in that header names 1024. A list
  // is thus built from the table entry and the first four bytes of each deleted slot.
  EXPECT_EQ(TableAt(1), b.offset - 8) << "the last deleted heads its list";
  auto bytes = testing::ReadBytes(path_);
  EXPECT_EQ(LoadU32(bytes.data() + b.offset - 8), a.offset - 8) << "linked to the one before";
  EXPECT_EQ(bytes[b.offset - 1], 'D');
  EXPECT_EQ(dtfDel(slot, &a), kDbRecordDeleted);
  std::uint64_t size = testing::FileSize(path_);
  // Another class appends; the same class takes b's slot, then a's.
  DtfPosition other = Put(slot, Record(40));
  // 40 bytes need a 48-byte slot. The list of that class is empty, and free slots of class 1 are
  // not considered, so the record goes to the end of the file.
  EXPECT_EQ(other.offset, size + 8);
  // The new lengths, 15 and 16, differ from the old 10 and 12 but still fall in class 1. Reuse
  // depends on the class and not on the former length.
  DtfPosition again1 = Put(slot, Record(15, 9));
  DtfPosition again2 = Put(slot, Record(16, 9));
  EXPECT_EQ(again1.offset, b.offset);
  EXPECT_EQ(again2.offset, a.offset);
  EXPECT_EQ(TableAt(1), 0u);
  EXPECT_EQ(Get(slot, again1), Record(15, 9));
  EXPECT_EQ(Get(slot, big), Record(100));
}

TEST_F(DtfTest, MisalignedEndIsRefused) {
  DtfSlot* slot = NewType0();
  Put(slot, Record(3));
  // The sound file ends at 1024 + 16 = 1040. Three more bytes put the end at 1043, where no slot
  // may start.
  std::ofstream(path_, std::ios::app | std::ios::binary) << "xyz";
  ChangedOutside();
  DtfPosition pos{0, 0};
  EXPECT_EQ(dtfPut(slot, &pos, Record(3)), kDbDtfEndMisaligned);
}

TEST_F(DtfTest, NoSlotEndsPastTheLastPosition) {
  DtfSlot* slot = NewType0();
  // A sparse file just short of 4 GiB: a 16-byte slot still fits, a 32-byte
  // one would end past offset 0xFFFFFFFF and is refused before any write.
  ASSERT_EQ(truncate(path_.c_str(), 0xFFFFFFE0ull), 0);
  DtfPosition pos{0, 0};
  EXPECT_EQ(dtfPut(slot, &pos, Record(20)), kDbDiskFull);
  EXPECT_EQ(testing::FileSize(path_), 0xFFFFFFE0ull);
  // The 16-byte slot runs from 0xFFFFFFE0 to 0xFFFFFFF0. Another one would end at 4 GiB exactly,
  // which is already too far, so the next store is refused even for a single byte.
  ASSERT_EQ(dtfPut(slot, &pos, Record(8)), 0);
  EXPECT_EQ(pos.offset, 0xFFFFFFE8u);
  EXPECT_EQ(dtfPut(slot, &pos, Record(1)), kDbDiskFull);
  path_ = dir_.File("b.dtf");
  testing::MakeType2(path_);
  DtfSlot* two = Open(path_);
  ASSERT_EQ(truncate(path_.c_str(), 0xFFFFFFF0ull), 0);
  // Type 2 puts two bytes of length before the data. From 0xFFFFFFF0, 2 + 14 bytes reach 4 GiB and
  // are refused, while 2 + 13 end at 0xFFFFFFFF and fit.
  EXPECT_EQ(dtfPut2(two, &pos, Record(14)), kDbDiskFull);
  EXPECT_EQ(dtfPut2(two, &pos, Record(13)), 0);
}

TEST_F(DtfTest, PositionChecksInOrder) {
  DtfSlot* slot = NewType0();
  DtfPosition live = Put(slot, Record(20));
  DtfPosition gone = Put(slot, Record(20));
  ASSERT_EQ(dtfDel(slot, &gone), 0);
  // The length of 40 matters: it needs another class than the deleted 20-byte record. A third
  // record of 20 bytes would take the slot of gone and turn it live again.
  DtfPosition damaged = Put(slot, Record(40));
  PatchFile(damaged.offset - 2, {7});  // wrong class byte
  struct Case {
    DtfPosition pos;
    std::int32_t code;
    const char* what;
  };
  // The live data starts at 1032. Position 1024 would put the header at 1016, inside the table,
  // and 1036 is not a multiple of 8. Position 1048 is aligned, but its header would be eight data
  // bytes whose last is 106, neither 'A' nor 'D'. A length of 0 in the position means unknown and
  // skips the comparison.
  const Case cases[] = {
      {{1024, 0}, kDbRecordMisaligned, "inside the table"},
      {{live.offset + 4, 0}, kDbRecordMisaligned, "not a multiple of 8"},
      {{damaged.offset, 0}, kDbRecordHeaderDamaged, "damaged header"},
      {{live.offset + 16, 0}, kDbRecordHeaderDamaged, "inside a record"},
      {{gone.offset, 20}, kDbRecordDeleted, "deleted"},
      {{live.offset, 21}, kDbRecordChanged, "other length"},
      {{live.offset, 20}, 0, "live, length known"},
      {{live.offset, 0}, 0, "live, length unknown"},
      {{0xFFFFFFF8u, 0}, kDbReadPastEnd, "past the end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dtfCheck(slot, &c.pos), c.code) << c.what;
    DtfPosition p = c.pos;
    std::uint8_t buf[64];
    // dtfGet must give the same code as dtfCheck for the same position. It gets a copy because it
    // fills in a zero length.
    EXPECT_EQ(dtfGet(slot, &p, buf, 0, 0), c.code) << c.what;
  }
  EXPECT_EQ(dtfCheck(slot, nullptr), kDbNotAllowed);
}

TEST_F(DtfTest, ReadOffsetAndCountRules) {
  DtfSlot* slot = NewType0();
  std::vector<std::uint8_t> rec = Bytes("abcdefghij");
  DtfPosition stored = Put(slot, rec);
  struct Case {
    std::uint32_t offset, count;
    std::int32_t code;
    const char* bytes;
  };
  // A count of 0 reads up to the end, and a count that runs past the end is cut, so 8,5 gives two
  // bytes. An offset beyond the length counts as 0, as 11 does here, while an offset equal to the
  // length, 10, is an error.
  const Case cases[] = {
      {0, 0, 0, "abcdefghij"},
      {3, 0, 0, "defghij"},
      {3, 4, 0, "defg"},
      {8, 5, 0, "ij"},
      {11, 2, 0, "ab"},
      {11, 0, 0, "abcdefghij"},
      {10, 0, kDbReadPastEnd, ""},
      {10, 3, kDbReadPastEnd, ""},
  };
  for (const Case& c : cases) {
    DtfPosition pos{stored.offset, 0};
    std::vector<std::uint8_t> buf(16, 0xEE);
    EXPECT_EQ(dtfGet(slot, &pos, buf, c.offset, c.count), c.code) << c.offset << "," << c.count;
    // The length is filled in even when the offset is refused, because the header is read before
    // the offset is judged.
    EXPECT_EQ(pos.length, 10) << "a zero length is filled in";
    std::size_t n = std::strlen(c.bytes);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + static_cast<long>(n)), c.bytes);
    EXPECT_EQ(buf[n], 0xEE) << "nothing written past the bytes read";
  }
  DtfPosition pos{stored.offset, 0};
  // With an empty span the position is still checked and the length still filled in, so a caller
  // can ask for the size first and then provide a buffer.
  EXPECT_EQ(dtfGet(slot, &pos, std::span<std::uint8_t>(), 0, 0), 0) << "no buffer reads nothing";
  EXPECT_EQ(pos.length, 10);
  EXPECT_EQ(dtfGet(slot, nullptr, {}, 0, 0), kDbNotAllowed);
}

TEST_F(DtfTest, ASmallBufferEndsTheProcess) {
  DtfSlot* slot = NewType0("small.dtf");
  DtfPosition pos = Put(slot, Record(30));
  std::uint8_t buf[10];
  // The statement runs in a child process, so the exit with status 34 does not end the test, and
  // the text is matched against what the child writes to stderr.
  EXPECT_EXIT(dtfGet(slot, &pos, std::span<std::uint8_t>(buf, 10), 0, 20),
              ::testing::ExitedWithCode(34), "small.dtf: dtfGet: Tamaño de Registro insuficiente");
  // A buffer of exactly the bytes to read is enough.
  EXPECT_EQ(dtfGet(slot, &pos, std::span<std::uint8_t>(buf, 10), 5, 10), 0);
}

TEST_F(DtfTest, TruncatedAndShortReads) {
  CacheOff();
  DtfSlot* slot = NewType0();
  const DtfPosition stored = Put(slot, Record(100));
  std::uint8_t buf[100];
  // With the length unknown: the header read, then the data read.
  DtfPosition pos{stored.offset, 0};
  fault::ShortNth(fault::Op::kRead, 2, 0);  // the data read finds nothing
  EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), kDbReadPastEnd);
  fault::Reset();
  pos = {stored.offset, 0};
  // The data read delivers 40 of 100 bytes and the attempt to get the rest delivers none. Some
  // bytes followed by nothing count as damage, whereas no bytes at all, as above, count as reading
  // past the end.
  fault::ShortNth(fault::Op::kRead, 2, 40);
  fault::ShortNth(fault::Op::kRead, 3, 0);
  EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), kDbDtfDamaged);
  fault::Reset();
  pos = {stored.offset, 0};
  fault::FailNth(fault::Op::kRead, 2, EIO);
  EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), 30);
  fault::Reset();
  // With the length known, header and data come in one read.
  pos = stored;
  // The difference is taken around one call, so earlier reads do not matter. A caller that keeps
  // the length in its position saves a read.
  int reads = fault::Calls(fault::Op::kRead);
  EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), 0);
  EXPECT_EQ(fault::Calls(fault::Op::kRead) - reads, 1);
  fault::FailNth(fault::Op::kRead, 1, EIO);
  EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), 30);
  fault::Reset();
  // A file cut inside the record: both ways report the same.
  ASSERT_EQ(truncate(path_.c_str(), stored.offset + 50), 0);
  ChangedOutside();
  for (std::uint16_t length : {std::uint16_t{0}, std::uint16_t{100}}) {
    struct Case {
      std::uint32_t offset, count;
      std::int32_t code;
    };
    // Half of the 100 bytes are left. 0,40 lies wholly before the cut and succeeds, 40,20 gets 10
    // of its 20 bytes and counts as damage, and 60,10 starts behind the cut and finds nothing.
    const Case cases[] = {
        {0, 0, kDbDtfDamaged}, {0, 40, 0}, {60, 10, kDbReadPastEnd}, {40, 20, kDbDtfDamaged}};
    for (const Case& c : cases) {
      pos = {stored.offset, length};
      EXPECT_EQ(dtfGet(slot, &pos, buf, c.offset, c.count), c.code)
          << length << ": " << c.offset << "," << c.count;
    }
  }
  // The cut now leaves 4 of the 8 header bytes, so the record cannot even be checked.
  ASSERT_EQ(truncate(path_.c_str(), stored.offset - 4), 0);
  ChangedOutside();
  for (std::uint16_t length : {std::uint16_t{0}, std::uint16_t{100}}) {
    pos = {stored.offset, length};
    EXPECT_EQ(dtfGet(slot, &pos, buf, 0, 0), kDbDtfDamaged) << "header cut";
  }
}

TEST_F(DtfTest, RewriteWritesTheStoredLength) {
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Bytes("hello"));
  DtfPosition b = Put(slot, Bytes("world"));
  DtfPosition p{a.offset, 0};
  // The stored length decides how much is written: 5 of the 15 bytes given. The rest is ignored,
  // so the neighbouring record stays intact.
  EXPECT_EQ(dtfRewrite(slot, &p, Bytes("HELLO, and more")), 0);
  EXPECT_EQ(Get(slot, a), Bytes("HELLO"));
  EXPECT_EQ(Get(slot, b), Bytes("world"));
  // Fewer bytes than stored are refused instead of shortening the record, because a rewrite never
  // changes the length in the header.
  EXPECT_EQ(dtfRewrite(slot, &p, Bytes("abc")), kDbNotAllowed) << "fewer bytes than stored";
  DtfPosition wrong{a.offset, 4};
  EXPECT_EQ(dtfRewrite(slot, &wrong, Bytes("xxxxx")), kDbRecordChanged);
  EXPECT_EQ(Get(slot, a), Bytes("HELLO"));
}

TEST_F(DtfTest, DamagedTableEntriesAreRefusedUntouched) {
  DtfSlot* slot = NewType0();
  DtfPosition live = Put(slot, Record(10));    // class 1 at 1024
  DtfPosition other = Put(slot, Record(100));  // class 6
  ASSERT_EQ(dtfDel(slot, &other), 0);
  struct Case {
    std::uint32_t entry;
    const char* what;
  };
  // A store of 12 bytes takes class 1, so the entry under test is the second one, at file offset
  // 4. The live slot is at 1024 and the deleted class 6 slot at 1056. Each entry passes some of
  // the checks: 1056, for instance, is a proper deleted slot, but following it would hand out 112
  // bytes as a 32-byte slot.
  const Case cases[] = {
      {8, "inside the table"},
      {1028, "not a multiple of 8"},
      {live.offset - 8, "a live slot"},
      {other.offset - 8, "a slot of another class"},
      {0x00FFFFF8, "past the end of the file"},
      {live.offset + 8, "no header there"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> entry(4);
    StoreU32(entry.data(), c.entry);
    PatchFile(1 * 4, entry);
    auto before = testing::ReadBytes(path_);
    DtfPosition pos{0, 0};
    EXPECT_EQ(dtfPut(slot, &pos, Record(12)), kDbDtfTableDamaged) << c.what;
    // The whole file is compared, which shows that the entry is judged before anything is written.
    EXPECT_EQ(testing::ReadBytes(path_), before) << c.what;
  }
}

TEST_F(DtfTest, FailedAppendLeavesTheFileAsItWas) {
  DtfSlot* slot = NewType0();
  Put(slot, Record(10));
  auto before = testing::ReadBytes(path_);
  struct Case {
    int nth;
    int err;
    std::int32_t code;
  };
  // The append is the first write: a full disk, an I/O error, no progress.
  const Case cases[] = {{1, ENOSPC, 112}, {1, EIO, 29}};
  for (const Case& c : cases) {
    fault::FailNth(fault::Op::kWrite, c.nth, c.err);
    DtfPosition pos{0, 0};
    EXPECT_EQ(dtfPut(slot, &pos, Record(3000)), c.code);
    // The comparison covers the size as well as the contents, so no part of a new slot may remain
    // at the end.
    EXPECT_EQ(testing::ReadBytes(path_), before);
    fault::Reset();
  }
  // A slot of 2 blocks: the second block finds the disk full.
  fault::ShortNth(fault::Op::kWrite, 2, 0);
  DtfPosition pos{0, 0};
  EXPECT_EQ(dtfPut(slot, &pos, Record(3000)), kDbDiskFull);
  EXPECT_EQ(testing::ReadBytes(path_), before);
  filecheck::Report report = filecheck::CheckDataFile(path_);
  EXPECT_TRUE(report.ok()) << report.Text();
}

TEST_F(DtfTest, FailedReuseKeepsTheSlotOnItsList) {
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Record(10));
  Put(slot, Record(10));
  ASSERT_EQ(dtfDel(slot, &a), 0);
  auto before = testing::ReadBytes(path_);
  // Writes of a reuse: data, header, then the table.
  for (int nth = 1; nth <= 2; ++nth) {
    fault::FailNth(fault::Op::kWrite, nth, EIO);
    DtfPosition pos{0, 0};
    EXPECT_EQ(dtfPut(slot, &pos, Record(12, 5)), 29) << nth;
    fault::Reset();
    auto after = testing::ReadBytes(path_);
    // Only the eight header bytes are compared. The data of a deleted record may already be
    // overwritten by the first write, and nothing depends on it.
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + a.offset - 8, after.begin() + a.offset),
              std::vector<std::uint8_t>(before.begin() + a.offset - 8, before.begin() + a.offset))
        << "the old 'D' header is back (write " << nth << ")";
    EXPECT_EQ(TableAt(1), a.offset - 8);
  }
  // The table write failing is fatal, with the header put back first.
  EXPECT_EXIT(
      {
        fault::FailNth(fault::Op::kWrite, 3, EIO);
        DtfPosition pos = {};
        dtfPut(slot, &pos, Record(12, 5));
      },
      ::testing::ExitedWithCode(34), "a.dtf: SaveHeader: Error 29: ");
  // The child worked on the same file, so its last state on disk can be read here, while the slot
  // in this process and its fault settings are unchanged.
  auto after = testing::ReadBytes(path_);
  EXPECT_EQ(after[a.offset - 1], 'D');
  EXPECT_EQ(TableAt(1), a.offset - 8);
  filecheck::Report report = filecheck::CheckDataFile(path_);
  EXPECT_TRUE(report.ok()) << "the slot is back on its list:\n" << report.Text();
  DtfPosition pos{0, 0};
  // The same store now succeeds and gets the slot of a, so the failed attempts neither lost the
  // slot nor damaged its list.
  EXPECT_EQ(dtfPut(slot, &pos, Record(12, 5)), 0);
  EXPECT_EQ(pos.offset, a.offset);
}

TEST_F(DtfTest, AllocationTableFailuresAreFatal) {
  CacheOff();  // the table is read from the file every time
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Record(10));
  // A store needs the table to find a free slot, so it is the first thing read. A failed, an empty
  // and a partial read of it each end the process with a message of their own.
  EXPECT_EXIT(
      {
        fault::FailNth(fault::Op::kRead, 1, EIO);
        DtfPosition pos = {};
        dtfPut(slot, &pos, Record(3));
      },
      ::testing::ExitedWithCode(34), "a.dtf: LoadHeader: Error 30: ");
  EXPECT_EXIT(
      {
        fault::ShortNth(fault::Op::kRead, 1, 0);
        DtfPosition pos = {};
        dtfPut(slot, &pos, Record(3));
      },
      ::testing::ExitedWithCode(34), "a.dtf: LoadHeader: Leyendo al final del Archivo\n");
  EXPECT_EXIT(
      {
        fault::ShortNth(fault::Op::kRead, 1, 100);
        fault::ShortNth(fault::Op::kRead, 2, 0);
        DtfPosition pos = {};
        dtfPut(slot, &pos, Record(3));
      },
      ::testing::ExitedWithCode(34), "a.dtf: LoadHeader: Tamaño \\(100\\) incorrecto\n");
  // Delete writes the header, then the table.
  EXPECT_EXIT(
      {
        fault::ShortNth(fault::Op::kWrite, 2, 0);
        dtfDel(slot, &a);
      },
      ::testing::ExitedWithCode(34), "a.dtf: SaveHeader: Tamaño incorrecto\n");
  // The delete had already written its 'D' header when the table write failed. The header is put
  // back before the process ends, as a deleted slot on no list could never be reused.
  auto bytes = testing::ReadBytes(path_);
  EXPECT_EQ(bytes[a.offset - 1], 'A') << "the record stays live";
  EXPECT_EQ(TableAt(1), 0u);
}

TEST_F(DtfTest, Type2RecordsAreLengthPrefixed) {
  path_ = dir_.File("b.dtf");
  testing::MakeType2(path_);
  DtfSlot* slot = Open(path_);
  DtfPosition a{0, 0}, b{0, 0};
  ASSERT_EQ(dtfPut2(slot, &a, Bytes("first")), 0);
  ASSERT_EQ(dtfPut2(slot, &b, Bytes("second")), 0);
  // A position names the data, so the first record is at 2, behind its two length bytes. Its 5
  // bytes end at 7, and two more length bytes put the second record at 9.
  EXPECT_EQ(a.offset, 2u);
  EXPECT_EQ(b.offset, 9u);
  EXPECT_EQ(testing::ReadBytes(path_), Bytes(std::string("\x05\x00"
                                                         "first"
                                                         "\x06\x00"
                                                         "second",
                                                         15)));
  std::uint8_t buf[16] = {};
  DtfPosition p{b.offset, 0};
  // Offset 2 and count 3 cut "con" out of "second", while the length filled in is that of the
  // whole record, 6.
  EXPECT_EQ(dtfGet2(slot, &p, buf, 2, 3), 0);
  EXPECT_EQ(p.length, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "con");
  DtfPosition wrong{b.offset, 5};
  EXPECT_EQ(dtfGet2(slot, &wrong, buf, 0, 0), kDbRecordChanged);
  EXPECT_EQ(dtfRewrite2(slot, &wrong, Bytes("xxxxxx")), kDbRecordChanged);
  // Position 1 leaves no room for the two length bytes in front of it.
  DtfPosition low{1, 0};
  EXPECT_EQ(dtfGet2(slot, &low, buf, 0, 0), kDbReadPastEnd);
  DtfPosition zero_len{b.offset, 0};
  EXPECT_EQ(dtfRewrite2(slot, &zero_len, Bytes("SECOND and more")), 0);
  EXPECT_EQ(dtfDel2(slot, &a), 0);
  DtfPosition back{b.offset, 0};
  EXPECT_EQ(dtfGet2(slot, &back, buf, 0, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "SECOND");
  // A record whose stored length runs past the end of the file.
  ASSERT_EQ(truncate(path_.c_str(), 13), 0);
  ChangedOutside();
  DtfPosition cut{b.offset, 0};
  EXPECT_EQ(dtfGet2(slot, &cut, buf, 0, 0), kDbReadPastEnd);
  EXPECT_EQ(dtfPut2(slot, &a, {}), kDbNotAllowed);
  EXPECT_EXIT(
      {
        DtfPosition q = {};
        q.offset = a.offset;
        dtfGet2(slot, &q, std::span<std::uint8_t>(buf, 2), 0, 0);
      },
      ::testing::ExitedWithCode(34), "b.dtf: dtfGet2: Tamaño de Registro insuficiente");
}

TEST_F(DtfTest, OperationsByType) {
  ASSERT_NE(DtfOpsForType(0), nullptr);
  EXPECT_EQ(DtfOpsForType(0)->store, &dtfPut);
  EXPECT_EQ(DtfOpsForType(2)->read, &dtfGet2);
  EXPECT_EQ(DtfOpsForType(1), nullptr);
  // Type 4 has a full set of operations that report success without touching a slot, so even a
  // null slot is accepted. Type 1 has no set at all, and callers must be ready for the null
  // pointer.
  const DtfOps* none = DtfOpsForType(4);
  DtfPosition pos{0, 0};
  EXPECT_EQ(none->store(nullptr, &pos, Bytes("x")), 0);
  EXPECT_EQ(none->remove(nullptr, &pos), 0);
  EXPECT_EQ(none->read(nullptr, &pos, {}, 0, 0), 0);
  EXPECT_EQ(none->rewrite(nullptr, &pos, {}), 0);
}

TEST_F(DtfTest, ReadOnlySlotsRefuseWrites) {
  DtfSlot* rw = NewType0();
  DtfPosition a = Put(rw, Record(5));
  // The slot opened with flags 9 shares the file with nobody, so it is closed before the file is
  // opened again for reading.
  ASSERT_EQ(dtfCloseFile(rw), 0);
  DtfSlot* ro = Open(path_, 6);
  DtfPosition pos{0, 0};
  EXPECT_EQ(dtfPut(ro, &pos, Record(5)), kDbNotAllowed);
  EXPECT_EQ(dtfDel(ro, &a), kDbNotAllowed);
  EXPECT_EQ(dtfRewrite(ro, &a, Record(5)), kDbNotAllowed);
  EXPECT_EQ(Get(ro, a), Record(5));
}

TEST_F(DtfTest, SlotsAreSharedByPathAndFlags) {
  DtfSlot* a = NewType0("Data.DTF", 5);
  ASSERT_NE(a, nullptr);
  // Backslashes, a "." part and another letter case still name the same file, so the path is
  // brought to one form before slots are compared.
  std::string other_spelling = dir_.path() + "\\.\\data.dtf";
  DtfSlot* b = Open(other_spelling, 5);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->use_count, 2u);
  // Other flags need a slot and a descriptor of their own, because access and sharing rights
  // belong to the open file.
  DtfSlot* c = Open(path_, 6);
  EXPECT_NE(c, a);
  EXPECT_NE(c->file.fd(), a->file.fd());
  EXPECT_EQ(dtfCloseFile(a), 0);
  EXPECT_EQ(a->use_count, 1u);
  EXPECT_TRUE(DtfSlotValid(a));
  EXPECT_EQ(dtfCloseFile(b), 0);
  EXPECT_FALSE(DtfSlotValid(a)) << "a use count of zero frees the slot";
  EXPECT_TRUE(a->path.empty());
  EXPECT_EQ(dtfCloseFile(a), kDbDtfClosed);
  DtfPosition pos{0, 0};
  EXPECT_EQ(dtfPut(a, &pos, Record(1)), kDbDtfClosed);
  // This slot carries the right marker and environment but is not an element of the environment's
  // table. The refusal shows that the marker alone does not make a slot valid.
  DtfSlot fake;
  fake.marker = kDtfSlotMarker;
  fake.env = env_;
  EXPECT_EQ(dtfCloseFile(&fake), kDbDtfClosed);
  EXPECT_EQ(dtfFileStepFirst0(&fake, nullptr, 0, &pos, nullptr, nullptr), kDbDtfClosed);
  EXPECT_EQ(fake.marker, kDtfSlotMarker) << "untouched";
  EXPECT_EQ(dtfCloseFile(c), 0);
}

TEST_F(DtfTest, TheTableOfSlotsRunsOut) {
  std::vector<DtfSlot*> slots;
  for (int i = 0; i < kMaxDtfSlots; ++i) {
    std::string p = dir_.File("f" + std::to_string(i) + ".dtf");
    testing::MakeType0(p);
    slots.push_back(Open(p, 5));
  }
  std::string last = dir_.File("last.dtf");
  testing::MakeType0(last);
  DtfSlot* slot = nullptr;
  // One open too many is refused and leaves the caller's pointer null. The search for a slot that
  // can be shared comes before the search for a free one, so the next open works in a full table.
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, last.c_str(), &slot, 5), kDbTooManyDtf);
  EXPECT_EQ(slot, nullptr);
  // One already open still shares its slot.
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, dir_.File("f3.dtf").c_str(), &slot, 5), 0);
  EXPECT_EQ(slot, slots[3]);
}

TEST_F(DtfTest, OpenFailures) {
  fault::Scope scope;
  testing::MakeType0(dir_.File("a.dtf"));
  const std::string a = dir_.File("a.dtf");
  DtfSlot* slot = nullptr;
  struct Case {
    std::uint32_t flags;
    std::int32_t code;
  };
  // Good flags have exactly one of the bits 1 and 2 and exactly one of 4 and 8, which leaves 5, 6,
  // 9 and 10. The values here lack a bit in one of the pairs or have both.
  for (std::uint32_t flags : {0u, 3u, 12u, 15u, 1u, 4u, 7u, 13u})
    EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, flags), kDbBadAccess) << flags;
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), nullptr, 5), kDbNotAllowed);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, dir_.File("none.dtf").c_str(), &slot, 5),
            kDbNoDtfFile);
  std::string long_name = dir_.path() + "/" + std::string(300, 'x');
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, long_name.c_str(), &slot, 5), 206);
  // Status queries: existence, then read rights, then write rights.
  fault::FailNth(fault::Op::kStat, 2, EACCES);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 9), kDbNoReadRights);
  fault::FailNth(fault::Op::kStat, 3, EACCES);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 9), kDbNoWriteRights);
  fault::Reset();
  // Status queries of a good open: existence, rights, the open file's own;
  // a read-only open asks no write rights.
  for (std::uint32_t flags : {5u, 9u}) {
    int before = fault::Calls(fault::Op::kStat);
    EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, flags), 0);
    EXPECT_EQ(fault::Calls(fault::Op::kStat) - before, flags == 5 ? 3 : 4) << flags;
    EXPECT_EQ(dtfCloseFile(slot), 0);
  }
  fault::Reset();
  // EMFILE is the limit of the process and ENFILE that of the whole system; both are reported as
  // the same code.
  fault::FailNth(fault::Op::kOpen, 1, EMFILE, 0);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 5), kDbTooManyFiles);
  fault::Reset();
  fault::FailNth(fault::Op::kOpen, 1, ENFILE, 0);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 5), kDbTooManyFiles);
  fault::Reset();
  // Another environment holds the file without sharing.
  DbEnvironment* other = nullptr;
  // The conflict also arises between two environments of one process. Freeing the other
  // environment closes its file, after which the same open succeeds and sets the stored error code
  // back to 0.
  ASSERT_EQ(velor::engine::dbAllocEnv(&other, 2, 0), 0);
  DtfSlot* held = nullptr;
  ASSERT_EQ(velor::engine::dtfOpenFile(other, a.c_str(), &held, 9), 0);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 5), kDbAccessDenied);
  EXPECT_EQ(velor::engine::dbGetErrCode(env_), kDbAccessDenied);
  velor::engine::dbFreeEnv(other);
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, a.c_str(), &slot, 5), 0);
  EXPECT_EQ(velor::engine::dbGetErrCode(env_), 0);
}

TEST_F(DtfTest, ShareConflictsBetweenProcessesGive17787) {
  const std::string a = dir_.File("a.dtf");
  testing::MakeType0(a);
  struct Case {
    std::uint32_t first, second;
    std::int32_t code;
  };
  // The first flags are held by this process while a child tries the second. Two readers, 5 with 5
  // or 6, get along, and so do two openers with 10. In the mixed pairs listed, a reader and a
  // writer refuse each other in either order.
  const Case cases[] = {{5, 5, 0},
                        {5, 6, 0},
                        {10, 10, 0},
                        {5, 10, kDbAccessDenied},
                        {10, 6, kDbAccessDenied},
                        {9, 5, kDbAccessDenied},
                        {6, 9, kDbAccessDenied}};
  for (const Case& c : cases) {
    DtfSlot* held = Open(a, c.first);
    int result_pipe[2];
    ASSERT_EQ(pipe(result_pipe), 0);
    pid_t child = fork();
    // The child opens with an environment of its own and sends its code through the pipe. It
    // leaves by _exit so that the test framework's exit handlers and inherited buffers do not run
    // twice.
    if (child == 0) {
      DbEnvironment* env = nullptr;
      std::int32_t code = velor::engine::dbAllocEnv(&env, 2, 0);
      DtfSlot* slot = nullptr;
      if (code == 0) code = velor::engine::dtfOpenFile(env, a.c_str(), &slot, c.second);
      (void)!write(result_pipe[1], &code, sizeof code);
      _exit(0);
    }
    std::int32_t code = -1;
    ASSERT_EQ(read(result_pipe[0], &code, sizeof code), static_cast<ssize_t>(sizeof code));
    waitpid(child, nullptr, 0);
    close(result_pipe[0]);
    close(result_pipe[1]);
    EXPECT_EQ(code, c.code) << c.first << " then " << c.second;
    ASSERT_EQ(dtfCloseFile(held), 0);
  }
}

TEST_F(DtfTest, TooManyOpenFilesCallsTheHookOnce) {
  fault::Scope scope;
  testing::MakeType0(dir_.File("a.dtf"));
  // Static, because the hook is a lambda without captures. It is set to 0 on every run in case the
  // test is repeated in one process.
  static int calls = 0;
  calls = 0;
  velor::engine::dbStartup(0, 0);
  SetCloseOldest([] { ++calls; });
  fault::FailNth(fault::Op::kOpen, 1, EMFILE);  // the retry succeeds
  DtfSlot* slot = nullptr;
  EXPECT_EQ(velor::engine::dtfOpenFile(env_, dir_.File("a.dtf").c_str(), &slot, 5), 0);
  EXPECT_EQ(calls, 1);
  // The hook is not tied to an environment, so left in place it would still be called from later
  // tests.
  SetCloseOldest(nullptr);
}

// --- The scan ---------------------------------------------------------------

struct ScanEvent {
  // 1 marks the damaged header where the scan lost its way, 2 the next valid header, and 3 that
  // the file ended before one was found, with offset 0.
  std::int32_t phase;
  std::uint32_t offset;
};
// The callback gets no pointer to the caller's data, so events are gathered in a global. A test
// must clear it before each scan it wants to examine.
std::vector<ScanEvent> g_events;
void OnScan(std::int32_t phase, std::uint32_t offset) {
  g_events.push_back({phase, offset});
}

struct Scanned {
  DtfPosition pos;
  std::int32_t deleted;
  std::string data;
};

// Runs a whole scan and returns the code that ended it, which is never 0: kDbNoMoreRecords for a
// clean end, another code for trouble. Records found before the end stay in out.
std::int32_t ScanAll(DtfSlot* slot, std::vector<Scanned>* out, DtfScanCallback cb,
                     std::uint32_t size = 64) {
  out->clear();
  std::vector<char> buf(size);
  DtfPosition pos{};
  std::int32_t deleted = -1;
  std::int32_t code = dtfFileStepFirst0(slot, buf.data(), size, &pos, &deleted, cb);
  while (code == 0) {
    // pos.length is the full length of the record even when the buffer is smaller, so the string
    // is limited to what the buffer holds.
    out->push_back(
        {pos, deleted, std::string(buf.data(), std::min<std::size_t>(pos.length, size))});
    code = dtfFileStepNext0(slot, buf.data(), size, &pos, &deleted, cb);
  }
  return code;
}

TEST_F(DtfTest, ScanReturnsEveryRecordWithItsDeletedFlag) {
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Bytes("alpha"));
  DtfPosition b = Put(slot, Bytes(std::string(100, 'b')));
  DtfPosition c = Put(slot, Bytes("gamma"));
  ASSERT_EQ(dtfDel(slot, &b), 0);
  std::vector<Scanned> seen;
  EXPECT_EQ(ScanAll(slot, &seen, nullptr, 8), kDbNoMoreRecords);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].pos.offset, a.offset);
  EXPECT_EQ(seen[0].data, "alpha");
  EXPECT_EQ(seen[0].deleted, 0);
  EXPECT_EQ(seen[1].pos.offset, b.offset);
  EXPECT_EQ(seen[1].pos.length, 100);
  EXPECT_EQ(seen[1].deleted, 1);
  EXPECT_EQ(seen[1].data, "bbbbbbbb") << "cut to the buffer size";
  EXPECT_EQ(seen[2].pos.offset, c.offset);
  // The buffer is zeroed before each step.
  char buf[8];
  std::memset(buf, 'z', sizeof buf);
  DtfPosition pos{};
  ASSERT_EQ(dtfFileStepFirst0(slot, buf, 8, &pos, nullptr, nullptr), 0);
  // The explicit size of 8 keeps the zeros in the comparison: five letters and three bytes that no
  // longer hold 'z'.
  EXPECT_EQ(std::string(buf, 8), std::string("alpha\0\0\0", 8));
  // Empty file: no record.
  DtfSlot* empty = NewType0("e.dtf");
  EXPECT_EQ(dtfFileStepFirst0(empty, nullptr, 0, &pos, nullptr, nullptr), kDbNoMoreRecords);
  // pos still held the record of the scan before, so this shows that a scan without result clears
  // it.
  EXPECT_EQ(pos.offset, 0u);
}

TEST_F(DtfTest, ScanResynchronisesOnDamagedHeaders) {
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Bytes("one"));
  DtfPosition b = Put(slot, Bytes(std::string(40, 'x')));  // slot 48 at 1040
  DtfPosition c = Put(slot, Bytes("three"));
  // The slots start at 1024, 1040 and 1088. With its class gone, the header at 1040 no longer
  // tells where the next slot begins, so the scan has to look for the next valid header, and the
  // 'x' bytes in between cannot pass for one.
  PatchFile(b.offset - 8, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  std::vector<Scanned> seen;
  // Without a callback the scan stops at the damaged header.
  EXPECT_EQ(ScanAll(slot, &seen, nullptr), kDbRecordHeaderDamaged);
  EXPECT_EQ(seen.size(), 1u);
  // With one, it reports where it lost and found the thread and goes on.
  g_events.clear();
  EXPECT_EQ(ScanAll(slot, &seen, OnScan), kDbNoMoreRecords);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].phase, 1);
  EXPECT_EQ(g_events[0].offset, b.offset - 8);
  EXPECT_EQ(g_events[1].phase, 2);
  EXPECT_EQ(g_events[1].offset, c.offset - 8);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].pos.offset, a.offset);
  EXPECT_EQ(seen[1].data, "three");
  // Damage up to the end: phase 3 and the end-of-file code.
  PatchFile(c.offset - 8, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  g_events.clear();
  EXPECT_EQ(ScanAll(slot, &seen, OnScan), kDbNoMoreRecords);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[1].phase, 3);
  EXPECT_EQ(g_events[1].offset, 0u);
  // A few stray bytes at the end: the short read ends the search.
  std::ofstream(path_, std::ios::app | std::ios::binary) << "abc";
  g_events.clear();
  EXPECT_EQ(ScanAll(slot, &seen, OnScan), kDbReadPastEnd);
  EXPECT_EQ(g_events.back().phase, 3);
}

TEST_F(DtfTest, ScanErrorsAndStrayTail) {
  DtfSlot* slot = NewType0();
  Put(slot, Bytes("one"));
  std::ofstream(path_, std::ios::app | std::ios::binary) << "abc";
  std::vector<Scanned> seen;
  // Three bytes behind the last slot are too few for a header, so the scan ends with an error code
  // instead of a normal end.
  EXPECT_EQ(ScanAll(slot, &seen, nullptr), kDbReadPastEnd);
  fault::FailNth(fault::Op::kRead, 1, EIO);
  DtfPosition pos{};
  EXPECT_EQ(dtfFileStepFirst0(slot, nullptr, 0, &pos, nullptr, nullptr), 30);
  EXPECT_EQ(velor::engine::dbGetErrCode(env_), 30);
}

TEST_F(DtfTest, EachSlotScansOnItsOwn) {
  DtfSlot* a = NewType0("a.dtf");
  for (int i = 0; i < 3; ++i) Put(a, Record(10, static_cast<std::uint8_t>(i)));
  std::string a_path = path_;
  DtfSlot* b = NewType0("b.dtf");
  for (int i = 0; i < 3; ++i) Put(b, Record(100, static_cast<std::uint8_t>(i)));
  DtfPosition pa{}, pb{};
  // The two scans are interleaved on purpose. A position shared between slots would show at once,
  // since the second records lie at different offsets: 1064 behind a 32-byte slot and 1144 behind
  // a 112-byte one.
  ASSERT_EQ(dtfFileStepFirst0(a, nullptr, 0, &pa, nullptr, nullptr), 0);
  ASSERT_EQ(dtfFileStepFirst0(b, nullptr, 0, &pb, nullptr, nullptr), 0);
  ASSERT_EQ(dtfFileStepNext0(a, nullptr, 0, &pa, nullptr, nullptr), 0);
  ASSERT_EQ(dtfFileStepNext0(b, nullptr, 0, &pb, nullptr, nullptr), 0);
  EXPECT_EQ(pa.offset, 1024u + 32 + 8);
  EXPECT_EQ(pb.offset, 1024u + 112 + 8);
  // The scan offset is that of a slot, not of a record: setting 1024 makes the next step return
  // the data at 1032.
  ASSERT_EQ(dtfSetScanOffset(a, 1024), 0);
  ASSERT_EQ(dtfFileStepNext0(a, nullptr, 0, &pa, nullptr, nullptr), 0);
  EXPECT_EQ(pa.offset, 1032u);
}

// --- The read-back check --------------------------------------------------

TEST_F(DtfTest, ReadBackCheckPassesOnSoundWrites) {
  dbSetCheckData(env_, true);
  // The buffer for reading back exists just as long as the check is switched on.
  ASSERT_NE(env_->verify_buffer, nullptr);
  DtfSlot* slot = NewType0();
  DtfPosition a = Put(slot, Record(500));
  DtfPosition p{a.offset, 0};
  EXPECT_EQ(dtfRewrite(slot, &p, Record(500, 3)), 0);
  ASSERT_EQ(dtfDel(slot, &a), 0);
  // 499 and 500 bytes both need a 512-byte slot, so this store reuses the deleted one. Append,
  // rewrite, delete and reuse have then all run with the check on.
  DtfPosition again = Put(slot, Record(499, 4));
  EXPECT_EQ(again.offset, a.offset);
  dbSetCheckData(env_, false);
  EXPECT_EQ(env_->verify_buffer, nullptr);
}

TEST_F(DtfTest, ReadBackFailuresEndTheProcess) {
  CacheOff();  // the reads counted below include the table's
  DtfSlot* slot = NewType0();
  DtfPosition live = Put(slot, Record(20));
  dbSetCheckData(env_, true);
  // Reads of a store: the table, then the check's header and data. Reads of
  // a rewrite: the position check, then the same two.
  const char* kSave = "a.dtf: Verificación de salvado de datos\n";
  const char* kUpdate = "a.dtf: Verificación de actualización de datos\n";
  // The new record has the class of the live one, but no slot is deleted, so this store appends
  // and its first read is the table.
  auto store = [&] {
    DtfPosition pos{0, 0};
    dtfPut(slot, &pos, Record(20));
  };
  auto rewrite = [&] {
    DtfPosition pos = live;
    dtfRewrite(slot, &pos, Record(20, 2));
  };
  struct Case {
    bool is_store;
    int kind;  // 0 header unreadable, 1 header differs, 2 data unreadable, 3 data differs
    const char* tail;
  };
  // The expected texts are regular expressions, hence the escaped full stops. The two
  // unreadable-data cases differ by design: the store meets an I/O error, 30, and the rewrite a
  // read that stops after 5 bytes, 17798.
  const Case cases[] = {
      {true, 0, "Imposible leer la cabecera"},
      {true, 1, "La cabecera de los datos salvados no coinciden\\."},
      {true, 2, "Error 30: "},
      {true, 3, "Los datos salvados no coinciden\\."},
      {false, 0, "Imposible leer la cabecera"},
      {false, 1, "La cabecera de los datos salvados no coinciden\\."},
      {false, 2, "Error 17798: Archivo DTF"},
      {false, 3, "Los datos salvados no coinciden\\."},
  };
  for (const Case& c : cases) {
    std::string expected = std::string(c.is_store ? kSave : kUpdate) + c.tail;
    // Faults and hook are set inside the child and vanish with it. If the check let the error
    // pass, the child would leave with status 0 and the expectation of 34 would fail.
    EXPECT_EXIT(
        {
          if (c.kind == 0) fault::FailNth(fault::Op::kRead, 2, EIO);
          if (c.kind == 2 && c.is_store) fault::FailNth(fault::Op::kRead, 3, EIO);
          if (c.kind == 2 && !c.is_store) {
            fault::ShortNth(fault::Op::kRead, 3, 5);
            fault::ShortNth(fault::Op::kRead, 4, 0);
          }
          static int target;
          target = c.kind == 1 ? 1 : c.kind == 3 ? 2 : 0;
          static int seen;
          seen = 0;
          SetReadBackHook([](std::span<std::uint8_t> bytes) {
            // The hook sees the header first and the data second, so target 1 or 2 picks which is
            // spoiled, and 0 matches neither because the count starts at 1. XOR with a value other
            // than zero always changes the byte.
            if (++seen == target) bytes[bytes.size() - 1] ^= 0x55;
          });
          c.is_store ? store() : rewrite();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(34), expected);
  }
}

TEST(CheckData, OutOfMemoryIsFatalWithStatus2) {
  DbEnvironment* env = nullptr;
  ASSERT_EQ(velor::engine::dbAllocEnv(&env, 2, 0), 0);
  EXPECT_EXIT(
      {
        ArmAllocFailure(1);
        dbSetCheckData(env, true);
      },
      ::testing::ExitedWithCode(2), "^No hay memoria en dbSetCheckData\n$");
  velor::engine::dbFreeEnv(env);
}

// --- Random operations against a model -------------------------------------

// Walks a type-0 file slot by slot: every header valid, the walk ends at the
// file's end, each free list holds exactly the deleted slots of its class.
void ExpectSoundType0(const std::string& path,
                      const std::map<std::uint32_t, std::vector<std::uint8_t>>& live) {
  auto bytes = testing::ReadBytes(path);
  ASSERT_GE(bytes.size(), 1024u);
  // Keys here are slot offsets, while the live map uses record offsets, 8 bytes higher.
  std::map<std::uint32_t, int> deleted;  // slot offset -> class
  std::size_t at = 1024;
  std::size_t live_seen = 0;
  while (at < bytes.size()) {
    ASSERT_LE(at + 8, bytes.size());
    DtfRecordHeader h = DecodeRecordHeader(bytes.data() + at);
    ASSERT_TRUE(RecordHeaderValid(h)) << "header at " << at;
    if (h.status == kDtfDeleted) {
      deleted[static_cast<std::uint32_t>(at)] = h.size_class;
    } else {
      auto it = live.find(static_cast<std::uint32_t>(at + 8));
      ASSERT_NE(it, live.end()) << "unknown live record at " << at;
      ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at + 8),
                                          bytes.begin() + static_cast<long>(at + 8 + h.length)),
                it->second);
      ++live_seen;
    }
    // The step is the size of the class and not the record length, as the unused rest of a slot
    // belongs to it.
    at += SlotSize(h.size_class);
  }
  ASSERT_EQ(at, bytes.size()) << "the walk ends at the end";
  // Each live slot was found in the map and no offset occurs twice, so equal counts mean that no
  // record of the model is missing from the file.
  ASSERT_EQ(live_seen, live.size());
  std::size_t listed = 0;
  for (int c = 0; c < 255; ++c) {
    std::uint32_t next = LoadU32(bytes.data() + c * 4);
    while (next != 0) {
      auto it = deleted.find(next);
      ASSERT_NE(it, deleted.end()) << "list of class " << c << " names " << next;
      ASSERT_EQ(it->second, c);
      // Taking a slot out when it is visited means that a loop in a list, or a slot on two lists,
      // fails at the lookup above instead of running forever.
      deleted.erase(it);
      ++listed;
      next = LoadU32(bytes.data() + next);
    }
  }
  ASSERT_TRUE(deleted.empty()) << "deleted slots on no list";
  (void)listed;
}

TEST_F(DtfTest, RandomOperationsAgreeWithAModel) {
  for (int type : {0, 2}) {
    path_ = dir_.File("model" + std::to_string(type) + ".dtf");
    type == 0 ? testing::MakeType0(path_) : testing::MakeType2(path_);
    DtfSlot* slot = Open(path_);
    const DtfOps* ops = DtfOpsForType(type);
    // A fixed seed for each type lets a failing run be repeated.
    std::mt19937 rng(20261215u + static_cast<unsigned>(type));
    std::map<std::uint32_t, std::vector<std::uint8_t>> live;
    auto random_length = [&] {
      int pick = static_cast<int>(rng() % 10);
      // Six in ten records are at most 64 bytes, so the small classes see much reuse. Three in ten
      // go up to 3000 bytes and the rest up to the maximum.
      if (pick < 6) return 1 + rng() % 64;
      if (pick < 9) return 1 + rng() % 3000;
      return 1 + rng() % kDtfMaxRecord;
    };
    for (int batch = 0; batch < 12; ++batch) {
      for (int step = 0; step < 40; ++step) {
        int op = static_cast<int>(rng() % 4);
        if (op == 0 || live.empty()) {
          std::vector<std::uint8_t> data =
              Record(random_length(), static_cast<std::uint8_t>(rng()));
          DtfPosition pos{0, 0};
          ASSERT_EQ(ops->store(slot, &pos, data), 0);
          // A store must not hand out a position that still belongs to a live record.
          ASSERT_EQ(live.count(pos.offset), 0u);
          live[pos.offset] = data;
          continue;
        }
        auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
        DtfPosition pos{it->first, 0};
        // Type 2 records are not deleted here: for that type the value falls through to the read
        // at the end.
        if (op == 1 && type == 0) {
          ASSERT_EQ(ops->remove(slot, &pos), 0);
          live.erase(it);
        } else if (op == 2) {
          // The new data keeps the old size because a rewrite cannot change a record's length.
          std::vector<std::uint8_t> data =
              Record(it->second.size(), static_cast<std::uint8_t>(rng()));
          ASSERT_EQ(ops->rewrite(slot, &pos, data), 0);
          it->second = data;
        } else {
          std::vector<std::uint8_t> buf(it->second.size());
          ASSERT_EQ(ops->read(slot, &pos, buf, 0, 0), 0);
          ASSERT_EQ(buf, it->second);
        }
      }
      filecheck::Report report = filecheck::CheckDataFile(path_, type);
      ASSERT_TRUE(report.ok()) << "batch " << batch << ":\n" << report.Text();
      if (type == 0) {
        ExpectSoundType0(path_, live);
        // An ASSERT in the helper returns from the helper alone, so the test has to stop itself
        // here.
        if (HasFatalFailure()) return;
      }
      for (auto& [offset, data] : live) {
        // The steps above pass a length of 0, while this pass gives the known length, so both ways
        // of reading a header are used on every live record.
        DtfPosition pos{offset, static_cast<std::uint16_t>(data.size())};
        std::vector<std::uint8_t> buf(data.size());
        ASSERT_EQ(ops->read(slot, &pos, buf, 0, 0), 0);
        ASSERT_EQ(buf, data);
      }
    }
  }
}

}  // namespace
}  // namespace velor::engine
