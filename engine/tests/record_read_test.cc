// Reads through the handle: the dispatch of the eleven modes, the buffer
// rules, positioned reads, counts, positions, names, setters and the
// read-by helpers.
#include "record_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dtf.h"
#include "idf_lock.h"
#include "page_cache.h"
#include "record_object.h"
#include "search_key.h"
#include "search_support.h"
#include "sort_seq.h"

namespace velor::engine::testing {
namespace {

class RecordReadTest : public SearchTest {
 protected:
  // The record index of data offset `offset`.
  int RecordAt(std::uint32_t offset) const {
    for (std::size_t i = 0; i < loaded_.positions.size(); ++i)
      if (loaded_.positions[i].offset == offset) return static_cast<int>(i);
    return -1;
  }
  // Reads by `mode` into a full buffer; the record index read, or -1.
  int Read(DbHandle* h, std::int32_t mode, std::int32_t* code = nullptr) {
    Record buf(kRecordLength);
    std::uint16_t length = 0;
    std::int32_t c = dbReadRecord(h, mode, ReadBuffer::Of(buf), &length, 0, 0);
    if (code) *code = c;
    EXPECT_EQ(dbGetErrCode(env_), c);
    if (c != 0) return -1;
    std::uint32_t at = 0;
    EXPECT_EQ(dbCurrentRecordPosition(h, &at), 0);
    const int i = RecordAt(at);
    EXPECT_GE(i, 0);
    EXPECT_EQ(length, kRecordLength);
    if (i >= 0) {
      EXPECT_EQ(buf, records_[static_cast<std::size_t>(i)]);
    }
    return i;
  }
  int ReadOk(DbHandle* h, std::int32_t mode) {
    std::int32_t code = 0;
    const int i = Read(h, mode, &code);
    EXPECT_EQ(code, 0) << "mode " << mode;
    return i;
  }
  std::int32_t ReadCode(DbHandle* h, std::int32_t mode) {
    std::int32_t code = 0;
    Read(h, mode, &code);
    return code;
  }
  void SetKey(DbHandle* h, const std::string& text) {
    ASSERT_EQ(dbSetKeyOpaque(h, text.data(), static_cast<std::int32_t>(text.size())), 0);
  }
  // The record indexes in the order of key `k`.
  std::vector<int> Order(DbHandle* h, std::size_t k) const {
    std::vector<int> out;
    for (std::uint32_t offset : Model(h, k).Walk()) out.push_back(RecordAt(offset));
    return out;
  }
};

TEST_F(RecordReadTest, ModesThroughTheDispatch) {
  DbHandle* h = LoadTable(60);
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  const std::vector<int> order = Order(h, kUnique);
  // No search key: mode 1 is mode 4, mode 9 is mode 6.
  EXPECT_EQ(ReadOk(h, kModePrefix), order[0]);
  EXPECT_EQ(ReadOk(h, kModeNextPrefix), order[1]);
  EXPECT_EQ(ReadOk(h, kModeReread), order[1]);
  SetKey(h, "K0001");
  EXPECT_EQ(ReadOk(h, kModePrefix), order[10]);
  EXPECT_EQ(ReadOk(h, kModeNextPrefix), order[11]);
  for (int i = 12; i < 20; ++i) EXPECT_EQ(ReadOk(h, kModeNextPrefix), order[i]);
  EXPECT_EQ(ReadCode(h, kModeNextPrefix), kDbNoMoreRecords);
  // The failed read left the cursor inactive.
  EXPECT_EQ(ReadCode(h, kModeNext), kDbNoActiveRecord);
  EXPECT_EQ(ReadCode(h, kModeReread), kDbNoActiveRecord);
  EXPECT_EQ(dbCurrentRecordPosition(h, nullptr), kDbNoActiveRecord);
  EXPECT_EQ(dbGetErrCode(env_), kDbNoActiveRecord);
  SetKey(h, "K00030");
  EXPECT_EQ(ReadOk(h, kModeEqual), order[30]);
  // Mode 8 compares at the full key length: the next value differs.
  EXPECT_EQ(ReadCode(h, kModeNextEqual), kDbNoMoreRecords);
  EXPECT_EQ(ReadOk(h, kModeEqual), order[30]);
  EXPECT_EQ(ReadOk(h, kModeNext), order[31]);
  // A mode outside 0..10 is refused before the cursor is touched.
  EXPECT_EQ(ReadCode(h, 11), kDbNotAllowed);
  EXPECT_EQ(ReadCode(h, -1), kDbNotAllowed);
  EXPECT_EQ(ReadOk(h, kModeReread), order[31]);
  // A failed mode 10 (after a delete) leaves the cursor active.
  h->cursor.pending = 1;
  EXPECT_EQ(ReadCode(h, kModeReread), kDbRecordDeleted);
  EXPECT_EQ(ReadOk(h, kModeReread), order[31]);
  SetKey(h, "K00031");
  EXPECT_EQ(ReadOk(h, kModeGreater), order[32]);
  EXPECT_EQ(ReadOk(h, kModePrevious), order[31]);
  EXPECT_EQ(ReadOk(h, kModeLast), order.back());
  EXPECT_EQ(ReadCode(h, kModeNext), kDbNoMoreRecords);
  SetKey(h, "K9");
  EXPECT_EQ(ReadCode(h, kModeGreaterEqual), kDbNotFound);
  EXPECT_EQ(dbCurrentRecordPosition(h, nullptr), kDbNoActiveRecord);
}

TEST_F(RecordReadTest, EveryKeyKindAtEveryHeightWalksInOrder) {
  for (int n : {20, 60, 260}) {
    DbHandle* h = LoadTable(n, "walk" + std::to_string(n) + ".idf");
    for (std::size_t k : {kUnique, kGroup, kNumber, kDate}) {
      ASSERT_EQ(dbSelectKey(h, static_cast<std::int32_t>(k)), 0);
      const std::vector<int> order = Order(h, k);
      std::vector<int> seen = {ReadOk(h, kModeFirst)};
      for (int i = 1; i < n; ++i) seen.push_back(Read(h, kModeNext));
      EXPECT_EQ(seen, order) << "n " << n << " key " << k;
      EXPECT_EQ(ReadCode(h, kModeNext), kDbNoMoreRecords);
    }
  }
}

TEST_F(RecordReadTest, SelectingAnotherKeyFollowsTheRecord) {
  DbHandle* h = LoadTable(60);
  const std::vector<int> unique = Order(h, kUnique), number = Order(h, kNumber),
                         date = Order(h, kDate);
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  SetKey(h, "K00017");
  const int r = ReadOk(h, kModeEqual);
  ASSERT_EQ(dbSelectKey(h, kDate), 0);
  const auto at = std::find(date.begin(), date.end(), r);
  ASSERT_NE(at + 1, date.end());
  EXPECT_EQ(ReadOk(h, kModeNext), *(at + 1));
  EXPECT_EQ(ReadOk(h, kModePrevious), r);
  ASSERT_EQ(dbSelectKey(h, kNumber), 0);
  const auto in_number = std::find(number.begin(), number.end(), r);
  EXPECT_EQ(ReadOk(h, kModePrevious), *(in_number - 1));
  // 17786 for a key that does not exist; the selection stays.
  EXPECT_EQ(dbSelectKey(h, 4), kDbBadKey);
  EXPECT_EQ(dbGetErrCode(env_), kDbBadKey);
  EXPECT_EQ(dbSelectKey(h, -1), kDbBadKey);
  EXPECT_EQ(ReadOk(h, kModeNext), r);
  // Kept across a temporary close: the reopen re-locates the cursor.
  ASSERT_EQ(dbTempCloseFile(h), 0);
  EXPECT_EQ(ReadOk(h, kModeNext), *(in_number + 1));
  EXPECT_EQ(h->selected_key, kNumber);
  (void)unique;
}

TEST_F(RecordReadTest, AChangedHeaderCounterMakesTheCursorRelocate) {
  NetworkMode = 1;
  DbHandle* h = LoadTable(60);
  ASSERT_EQ(dbCloseFile(h), 0);
  h = Open(loaded_.index_path, DB_ACCESS_SHARED | DB_ACCESS_READONLY);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  const std::vector<int> order = Order(h, kUnique);
  EXPECT_EQ(ReadOk(h, kModeFirst), order[0]);
  EXPECT_EQ(ReadOk(h, kModeNext), order[1]);
  // A stale path would now read the wrong record: the index is moved on.
  DbCursor::Level& leaf = h->cursor.path[h->cursor.depth - 1];
  leaf.index = static_cast<std::uint16_t>(leaf.count - 1);
  // Another writer's header write: the counter on disk moves on.
  auto bytes = ReadBytes(loaded_.index_path);
  idf::Put16(&bytes[idf::kOffCounter], static_cast<std::uint16_t>(idf::Get16(&bytes[39]) + 1));
  WriteBytes(loaded_.index_path, bytes);
  EXPECT_EQ(ReadOk(h, kModeNext), order[2]);
  // Without a change the path is trusted (this is what the check above
  // relies on).
  leaf.index = static_cast<std::uint16_t>(leaf.count - 1);
  EXPECT_NE(ReadOk(h, kModeNext), order[3]);
  NetworkMode = 0;
}

TEST_F(RecordReadTest, BufferRules) {
  DbHandle* h = LoadTable(20);
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  SetKey(h, "K00005");
  const Record& rec = records_[static_cast<std::size_t>(
      std::find_if(records_.begin(), records_.end(),
                   [](const Record& r) { return std::memcmp(r.data(), "K00005", 6) == 0; }) -
      records_.begin())];
  struct Case {
    const char* what;
    std::size_t size;
    std::uint16_t offset, count;
    std::size_t from, bytes;  // the part of the record expected at the start
  };
  const Case cases[] = {
      {"whole record", 300, 0, 0, 0, kRecordLength},
      {"offset and count", 300, 96, 6, 96, 6},
      {"offset beyond the record reads from its start", 300, 500, 10, 0, 10},
      {"count past the end reads to the end", 300, 190, 100, 190, 12},
      {"exact size", 12, 190, 0, 190, 12},
  };
  for (const Case& c : cases) {
    Record buf(c.size, 0xEE);
    std::uint16_t length = 0;
    ASSERT_EQ(dbReadRecord(h, kModeEqual, ReadBuffer::Of(buf), &length, +c.offset, c.count), 0)
        << c.what;
    EXPECT_EQ(length, kRecordLength) << c.what;
    EXPECT_TRUE(std::equal(rec.begin() + static_cast<std::ptrdiff_t>(c.from),
                           rec.begin() + static_cast<std::ptrdiff_t>(c.from + c.bytes),
                           buf.begin()))
        << c.what;
    // The rest of the buffer was zeroed first.
    EXPECT_TRUE(std::all_of(buf.begin() + static_cast<std::ptrdiff_t>(c.bytes), buf.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << c.what;
  }
  // Without a buffer the read only positions and tells the length; then the
  // two-call read: mode 10, size 0 (no bound, no zeroing) and count = length.
  std::uint16_t length = 0;
  ASSERT_EQ(dbReadRecord(h, kModeFirst, ReadBuffer::None(), &length, 0, 0), 0);
  EXPECT_EQ(length, kRecordLength);
  Record big(kRecordLength + 10, 0xEE);
  ASSERT_EQ(dbReadRecord(h, kModeReread, ReadBuffer::Unbounded(big.data()), nullptr, 0, length), 0);
  EXPECT_EQ(big[kRecordLength], 0xEE);  // nothing zeroed beyond the record
  std::uint32_t at = 0;
  ASSERT_EQ(dbCurrentRecordPosition(h, &at), 0);
  EXPECT_TRUE(std::equal(big.begin(), big.begin() + kRecordLength,
                         records_[static_cast<std::size_t>(RecordAt(at))].begin()));
  // A buffer smaller than the bytes to read ends the process.
  Record small(100);
  EXPECT_EXIT(dbReadRecord(h, kModeEqual, ReadBuffer::Of(small), nullptr, 0, 0),
              ::testing::ExitedWithCode(34), "dtfGet: Tama");
}

TEST_F(RecordReadTest, PositionedReads) {
  records_ = TableRecords(60);
  loaded_ = BulkLoad(env_, Path("p.idf"), TableSpec(), records_);
  DtfSlot* slot = nullptr;
  ASSERT_EQ(dtfOpenFile(env_, loaded_.data_path.c_str(), &slot, 9), 0);
  DtfPosition stray;
  ASSERT_EQ(dtfPut(slot, &stray, TableRecord(900, 60)), 0);
  ASSERT_EQ(dtfDel(slot, &loaded_.positions[7]), 0);
  ASSERT_EQ(dtfCloseFile(slot), 0);
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(dbSelectKey(h, kGroup), 0);
  const std::vector<int> order = Order(h, kGroup);
  for (std::size_t i : {0u, 13u, 30u, 58u}) {
    const int r = order[i];
    Record buf(kRecordLength);
    std::uint16_t length = 0;
    ASSERT_EQ(dbReadPositionedRecord(h, +loaded_.positions[static_cast<std::size_t>(r)].offset,
                                     ReadBuffer::Of(buf), &length, 0, 0),
              0);
    EXPECT_EQ(buf, records_[static_cast<std::size_t>(r)]);
    EXPECT_EQ(length, kRecordLength);
    if (r == 7) continue;
    EXPECT_EQ(ReadOk(h, kModeNext), order[i + 1]) << i;
    EXPECT_EQ(ReadOk(h, kModePrevious), order[i]) << i;
  }
  EXPECT_EQ(
      dbReadPositionedRecord(h, loaded_.positions[7].offset, ReadBuffer::None(), nullptr, 0, 0),
      kDbRecordDeleted);
  EXPECT_EQ(dbGetErrCode(env_), kDbRecordDeleted);
  EXPECT_EQ(dbCurrentRecordPosition(h, nullptr), kDbNoActiveRecord);
  EXPECT_EQ(dbReadPositionedRecord(h, +stray.offset, ReadBuffer::None(), nullptr, 0, 0),
            kDbChainData);
  EXPECT_EQ(ReadCode(h, kModeNext), kDbNoActiveRecord);
}

TEST_F(RecordReadTest, CountsPositionsAndEmptyFiles) {
  DbHandle* h = LoadTable(20);
  std::uint32_t count = 0;
  EXPECT_EQ(dbRecordCount(h, &count), 0);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(dbRecordCount(h, nullptr), kDbNotAllowed);

  DbHandle* e = Open(Create(TableSpec(), 0, "empty.idf"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(dbRecordCount(e, &count), 0);
  EXPECT_EQ(count, 0u);
  std::uint16_t length = 7;
  EXPECT_EQ(dbReadRecord(e, kModeFirst, ReadBuffer::None(), &length, 0, 0), kDbNotFound);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(dbGetErrCode(env_), kDbNotFound);
  EXPECT_EQ(dbCurrentRecordPosition(e, nullptr), kDbNoActiveRecord);
  EXPECT_EQ(dbReadRecord(e, kModeNext, ReadBuffer::None(), nullptr, 0, 0), kDbNoActiveRecord);
}

TEST_F(RecordReadTest, Names) {
  DbHandle* h = LoadTable(20, "Tabla.idf");
  EXPECT_STREQ(dbIdfName(h), "Tabla.idf");
  EXPECT_STREQ(dbDtfName(h), "Tabla.dtf");
  EXPECT_EQ(std::string(dbPathName(h)), dir_.path() + "/");
  ASSERT_EQ(dbTempCloseFile(h), 0);
  EXPECT_STREQ(dbIdfName(h), "Tabla.idf");  // no reopen
  EXPECT_FALSE(h->open);
  EXPECT_STREQ(dbDtfName(h), "Tabla.dtf");  // reopens
  EXPECT_TRUE(h->open);
  // A reopen that fails.
  ASSERT_EQ(dbTempCloseFile(h), 0);
  std::filesystem::rename(loaded_.index_path, loaded_.index_path + ".x");
  EXPECT_STREQ(dbDtfName(h), "{???}");
  EXPECT_EQ(dbGetErrCode(env_), kDbNoIdfFile);
  // Not a handle at all.
  DbHandle stranger;
  EXPECT_STREQ(dbIdfName(&stranger), "{???}");
  EXPECT_STREQ(dbPathName(&stranger), "");
  EXPECT_STREQ(dbIdfName(nullptr), "{???}");
  EXPECT_STREQ(dbPathName(nullptr), "");
}

TEST_F(RecordReadTest, SearchKeySetters) {
  DbHandle* h = LoadTable(20);
  const std::string long_text(200, 'Z');
  SetKey(h, long_text);
  EXPECT_EQ(h->search_key_length, 96);
  SetKey(h, "ABCDEFGHIJ");
  EXPECT_EQ(h->search_key_length, 10);
  EXPECT_EQ(h->search_key[10], 0);
  // The typed setters overwrite only their first bytes.
  ASSERT_EQ(dbSetKeyShort(h, 0x3132), 0);
  EXPECT_EQ(h->search_key_length, 2);
  EXPECT_EQ(std::string(h->search_key.begin(), h->search_key.begin() + 10), "21CDEFGHIJ");
  ASSERT_EQ(dbSetKeyLong(h, 0x34333231), 0);
  EXPECT_EQ(std::string(h->search_key.begin(), h->search_key.begin() + 10), "1234EFGHIJ");
  ASSERT_EQ(dbSetKeyInt(h, -1), 0);
  EXPECT_EQ(h->search_key_length, 4);
  EXPECT_EQ(h->search_key[3], 0xFF);
  ASSERT_EQ(dbSetKeyDouble(h, 1.0), 0);
  EXPECT_EQ(h->search_key_length, 8);
  EXPECT_EQ(h->search_key[7], 0x3F);
  EXPECT_EQ(h->search_key[8], 'I');
  ASSERT_EQ(dbSetKeyString(h, "K00003"), 0);
  EXPECT_EQ(h->search_key_length, 6);
  EXPECT_EQ(h->search_key[8], 0);
  // Formatted, at most 96 characters.
  ASSERT_EQ(dbSetKey(h, "K%05d", 4), 0);
  EXPECT_EQ(std::string(h->search_key.begin(), h->search_key.begin() + 7),
            std::string("K00004\0", 7));
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  const int four = ReadOk(h, kModeEqual);
  EXPECT_EQ(std::memcmp(records_[static_cast<std::size_t>(four)].data(), "K00004", 6), 0);
  ASSERT_EQ(dbSetKey(h, "%s", long_text.c_str()), 0);
  EXPECT_EQ(h->search_key_length, 96);
  // From a record: the selected key's bytes at the key length.
  ASSERT_EQ(dbSelectKey(h, kNumber), 0);
  ASSERT_EQ(dbSetKeyRecord(h, records_[3]), 0);
  EXPECT_EQ(h->search_key_length, 4);
  EXPECT_EQ(std::memcmp(h->search_key.data(), records_[3].data() + 192, 4), 0);
  EXPECT_EQ(ReadOk(h, kModeEqual), 3);
  ASSERT_EQ(dbSetKeyRecord(h, std::span<const std::uint8_t>{}),
            0);  // nothing to build from: unchanged
  EXPECT_EQ(h->search_key_length, 4);
  // NULL bytes or a negative length end the process.
  EXPECT_EXIT(dbSetKeyOpaque(h, nullptr, 3), ::testing::ExitedWithCode(34), "dbSetKeyOpaque: Tama");
  EXPECT_EXIT(dbSetKeyOpaque(h, "AB", -1), ::testing::ExitedWithCode(34), "dbSetKeyOpaque");
  EXPECT_EXIT(dbSetKeyString(h, nullptr), ::testing::ExitedWithCode(34), "dbSetKeyOpaque");
}

TEST_F(RecordReadTest, SortSequenceRegistration) {
  std::array<std::uint8_t, 256> table{};
  table[1] = 7;
  // "spanish" may be there from an earlier creation in this environment.
  EXPECT_EQ(dbRegisterSortSeq(env_, "uno", table.data()), 0);
  table[1] = 9;
  EXPECT_EQ(dbRegisterSortSeq(env_, "UNO", table.data()), 0);
  const SortSequence* uno = FindSortSequence(env_, "Uno");
  ASSERT_NE(uno, nullptr);
  EXPECT_EQ(uno->table[1], 9);
  EXPECT_EQ(uno->name, "uno");
  const std::int32_t second = dbRegisterSortSeq(env_, "dos", table.data());
  EXPECT_EQ(env_->sort_count, 2);
  (void)second;
  EXPECT_EQ(dbRegisterSortSeq(env_, "tres", table.data()), kDbTooManySortSeqs);
  EXPECT_EQ(dbGetErrCode(env_), kDbTooManySortSeqs);
  EXPECT_EQ(dbRegisterSortSeq(env_, nullptr, table.data()), kDbNotAllowed);
}

TEST_F(RecordReadTest, ReadByHelpers) {
  // A small table with a u16 key and a text key.
  const DbFileSpec spec = MakeSpec(8, 1024, {{0, {{0, 2, 1}}}, {0, {{2, 6, 0}}}});
  records_.clear();
  for (int i = 0; i < 12; ++i) {
    Record r(8, 0);
    idf::Put16(r.data(), static_cast<std::uint16_t>(i * 300));
    std::snprintf(reinterpret_cast<char*>(r.data() + 2), 6, "R%d", i);
    records_.push_back(r);
  }
  loaded_ = BulkLoad(env_, Path("by.idf"), spec, records_);
  EXPECT_FILES_SOUND({loaded_.index_path});
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  Record buf(8);
  std::uint16_t length = 0;
  // A longer search key before: the short setter leaves its bytes behind,
  // and a 2-byte key does not look at them.
  SetKey(h, "ZZZZZZZZ");
  ASSERT_EQ(dbReadByShort(h, kModeEqual, ReadBuffer::Of(buf), &length, 0, 2100), 0);
  EXPECT_EQ(buf, records_[7]);
  EXPECT_EQ(h->search_key[2], 'Z');
  ASSERT_EQ(dbReadByFormat(h, kModeEqual, ReadBuffer::Of(buf), &length, 1, "R%d", 11), 0);
  EXPECT_EQ(buf, records_[11]);
  EXPECT_EQ(dbReadByLong(h, kModeEqual, ReadBuffer::Of(buf), &length, 1, 5), kDbNotFound);
  EXPECT_EQ(dbReadByShort(h, kModeEqual, ReadBuffer::Of(buf), &length, 2, 0), kDbBadKey);
  EXPECT_EQ(h->selected_key, 1);  // the failed selection stopped the call
}

// The delete leaves the cursor on a neighbour with a pending state; these
// set that state by hand on a cursor that stands on a record, to show how
// each mode reads it (the delete's own tests come with the update code).
TEST_F(RecordReadTest, PendingStatesSteerTheNextRead) {
  DbHandle* h = LoadTable(60);
  ASSERT_EQ(dbSelectKey(h, kUnique), 0);
  const std::vector<int> order = Order(h, kUnique);
  auto stand_on = [&](int i, std::uint32_t pending) {
    SetKey(h, "K000" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    ASSERT_EQ(ReadOk(h, kModeEqual), order[static_cast<std::size_t>(i)]);
    h->cursor.pending = pending;
    h->cursor.path_valid = false;
  };
  struct Case {
    const char* what;
    std::uint32_t pending;
    std::int32_t mode;
    std::int32_t code;
    int at;  // index in key order read, or -1
  };
  const Case cases[] = {
      {"before: mode 7 reads it", 1, kModePrevious, 0, 20},
      {"before: mode 6 moves on", 1, kModeNext, 0, 21},
      {"after: mode 6 reads it", 2, kModeNext, 0, 20},
      {"after: mode 7 moves back", 2, kModePrevious, 0, 19},
      {"after: mode 8 is mode 0", 2, kModeNextEqual, 0, 20},
      {"after: mode 9 is mode 1", 2, kModeNextPrefix, 0, 20},
      {"nothing left: mode 6", 3, kModeNext, kDbNoMoreRecords, -1},
      {"nothing left: mode 7", 3, kModePrevious, kDbNoMoreRecords, -1},
      {"after a delete: mode 10", 1, kModeReread, kDbRecordDeleted, -1},
      {"after a delete: mode 10", 3, kModeReread, kDbRecordDeleted, -1},
  };
  for (const Case& c : cases) {
    stand_on(20, c.pending);
    std::int32_t code = 0;
    const int got = Read(h, c.mode, &code);
    EXPECT_EQ(code, c.code) << c.what;
    if (c.at >= 0) {
      EXPECT_EQ(got, order[static_cast<std::size_t>(c.at)]) << c.what;
    }
    EXPECT_EQ(h->cursor.pending, 0u) << c.what;
  }
  // Mode 9 after a delete with a search key that no longer matches: mode 1
  // from the root finds the first record with the prefix.
  stand_on(20, 2);
  SetKey(h, "K0003");
  EXPECT_EQ(ReadOk(h, kModeNextPrefix), order[30]);
}

}  // namespace
}  // namespace velor::engine::testing

namespace velor::engine::testing {
namespace {

TEST_F(RecordReadTest, RecordObjectReadsThroughTheDefaultEnvironment) {
  records_ = TableRecords(20);
  loaded_ = BulkLoad(env_, Path("obj.idf"), TableSpec(), records_);
  const DbFileSpec spec = TableSpec();
  RecordObject missing(Path("none.idf").c_str(), nullptr, spec);
  EXPECT_EQ(missing.Open(5), kDbNoIdfFile);
  EXPECT_EQ(missing.Read(kModeFirst), kDbIdfClosed);

  RecordObject obj(loaded_.index_path.c_str(), nullptr, spec);
  EXPECT_EQ(obj.buffer().size(), kRecordLength + 5u);
  EXPECT_EQ(obj.longest_key(), 96u);
  ASSERT_EQ(obj.Open(5), 0);
  ASSERT_EQ(obj.SelectKey(kUnique), 0);
  ASSERT_EQ(obj.SetKeyFormat("K%05d", 7), 0);
  ASSERT_EQ(obj.Read(kModeEqual), 0);
  EXPECT_EQ(obj.length(), kRecordLength);
  EXPECT_EQ(std::memcmp(obj.buffer().data(), "K00007", 6), 0);
  EXPECT_EQ(obj.buffer()[kRecordLength], 0);  // the spare bytes stay zero
  const std::uint32_t at = loaded_.positions[5].offset;
  ASSERT_EQ(obj.ReadAt(at), 0);
  EXPECT_TRUE(std::equal(records_[5].begin(), records_[5].end(), obj.buffer().begin()));
  ASSERT_EQ(obj.SetKey(Bytes("K0001")), 0);
  ASSERT_EQ(obj.Read(kModePrefix), 0);
  EXPECT_EQ(std::memcmp(obj.buffer().data(), "K00010", 6), 0);
  obj.Clear();
  EXPECT_EQ(obj.buffer()[0], 0);

  // A position-only object has no buffer; its reads position.
  RecordObject pos(loaded_.index_path.c_str(), nullptr, spec, true);
  ASSERT_EQ(pos.Open(5), 0);
  EXPECT_TRUE(pos.buffer().empty());
  ASSERT_EQ(pos.Position(kModeLast), 0);
  EXPECT_EQ(pos.length(), kRecordLength);
  std::uint32_t where = 0;
  EXPECT_EQ(dbCurrentRecordPosition(pos.handle(), &where), 0);
  EXPECT_EQ(pos.Read(kModePrevious), 0);
}

}  // namespace
}  // namespace velor::engine::testing
