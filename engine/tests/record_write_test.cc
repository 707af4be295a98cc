// The record writes: chains, counters, refusals that change nothing,
// updates, in-place updates, the clear of an index and its rebuild from the
// data file.
#include <gtest/gtest.h>

#include "dtf.h"
#include "env.h"
#include "free_pages.h"
#include "idf_format.h"
#include "node_edit.h"
#include "oem_text.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {

class RecordWriteTest : public WriteTest {
 protected:
  idf::Header HeaderOf(DbHandle* h) { return idf::Header(h->header.get()); }
};

// 20-byte unique text, chained i32 at 20.
Record Pair(const std::string& name, std::int32_t group) {
  Record r = TextRecord(40, {{0, name}});
  idf::Put32(r.data() + 20, static_cast<std::uint32_t>(group));
  return r;
}

TEST_F(RecordWriteTest, ChainKeepsInsertionOrderAndItsFirstItemCanGo) {
  DbHandle* h = Make(TwoKeySpec(1024));
  for (const char* name : {"b", "a", "c", "x"}) ASSERT_EQ(Insert(h, Pair(name, name[0] == 'x')), 0);
  // a, b, c share group 0: one entry, a chain of three in insertion order.
  idf::KeyDesc chained = HeaderOf(h).key(1);
  EXPECT_EQ(chained.entries(), 2u);
  ExpectMatchesModel(h);
  const std::vector<std::uint32_t> walk = WalkKey(h, 1);
  // Deleting the chain's first record ("b") leaves the leaf naming "a".
  ASSERT_EQ(Delete(h, walk[0]), 0);
  EXPECT_EQ(chained.entries(), 2u);
  EXPECT_EQ(WalkKey(h, 1), (std::vector<std::uint32_t>{walk[1], walk[2], walk[3]}));
  DbCursor c{};
  KeyBuffer zero{};
  ASSERT_EQ(DescendTree(h, c, 1, Descent::kByKey, zero, nullptr), 0);
  HeldPage leaf;
  LoadPage(h, leaf, c.path[c.depth - 1].page);
  idf::LeafView view({h, leaf.number}, chained, leaf.bytes);
  const idf::ChainItem first = ReadChainItem(h, chained, view.chain(0));
  EXPECT_EQ(first.data.offset, walk[1]);
  ExpectMatchesModel(h);
}

// Counter keys: key 0 an i32 counter, key 1 a u16 counter.
DbFileSpec CounterSpec() {
  return MakeSpec(16, 1024, {{4, {{0, 4, 2}}}, {4, {{4, 2, 1}}}, {1, {{6, 10, 0}}}});
}
Record Counted(std::int32_t id, std::uint16_t small) {
  Record r(16, 0);
  idf::Put32(r.data(), static_cast<std::uint32_t>(id));
  idf::Put16(r.data() + 4, small);
  return r;
}

TEST_F(RecordWriteTest, CounterValuesAreWrittenIntoTheRecord) {
  DbHandle* h = Make(CounterSpec());
  Record r = Counted(0, 0);
  ASSERT_EQ(dbIns(h, r.data(), 16), 0);  // empty file: both counters 1
  EXPECT_EQ(idf::Get32(r.data()), 1u);
  EXPECT_EQ(idf::Get16(r.data() + 4), 1u);
  r = Counted(41, 5);
  ASSERT_EQ(dbIns(h, r.data(), 16), 0);
  r = Counted(0, 0);
  ASSERT_EQ(dbIns(h, r.data(), 16), 0);  // the highest values + 1
  EXPECT_EQ(idf::Get32(r.data()), 42u);
  EXPECT_EQ(idf::Get16(r.data() + 4), 6u);

  std::int32_t next_long = 0;
  std::uint16_t next_short = 0;
  EXPECT_EQ(dbNextCounterLong(h, 0, &next_long), 0);
  EXPECT_EQ(next_long, 43);
  EXPECT_EQ(dbNextCounterShort(h, 1, &next_short), 0);
  EXPECT_EQ(next_short, 7);
  EXPECT_EQ(h->selected_key, 1);
  EXPECT_EQ(dbNextCounterShort(h, 0, &next_short), kDbNotAllowed);  // key 0 is not 16-bit
  EXPECT_EQ(dbNextCounterLong(h, 2, &next_long), kDbNotAllowed);    // a text key
  EXPECT_EQ(dbNextCounterLong(h, 0, nullptr), kDbNotAllowed);
  EXPECT_EQ(dbNextCounterLong(h, 3, &next_long), kDbBadKey);
  ASSERT_EQ(dbFlushFile(h), 0);
  EXPECT_FILES_SOUND({path_});
}

TEST_F(RecordWriteTest, SixteenBitCounterAtItsTopTakesTheLowestGap) {
  DbHandle* h = Make(CounterSpec());
  // Values 1..9 used (by the counter itself), then 11 and 65535.
  for (int i = 1; i <= 9; ++i) {
    Record r = Counted(i, 0);
    ASSERT_EQ(dbIns(h, r.data(), 16), 0);
  }
  for (std::uint16_t v : {std::uint16_t{11}, std::uint16_t{65535}}) {
    Record r = Counted(100 + v, v);
    ASSERT_EQ(dbIns(h, r.data(), 16), 0);
  }
  env_->error_detail = 0;
  Record r = Counted(500, 0);
  ASSERT_EQ(dbIns(h, r.data(), 16), 0);
  EXPECT_EQ(idf::Get16(r.data() + 4), 10u);
  // The wrap leaves its detail: (key 1 + 1) x 8 + 0 - 0 / 8.
  std::uint16_t detail = 0;
  dbGetErrorDetail(env_, &detail);
  EXPECT_EQ(detail, 16);
  ASSERT_EQ(dbFlushFile(h), 0);
  EXPECT_FILES_SOUND({path_});
}

TEST_F(RecordWriteTest, RefusedInsertsChangeNoRecordOrKey) {
  DbHandle* h = Make(TwoKeySpec(1024));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Insert(h, Pair(Numbered("n%03d", i), i % 4)), 0);
  ASSERT_EQ(dbFlushFile(h), 0);
  const std::string dtf = Path("a.dtf");
  const Record data_before = ReadBytes(dtf);
  const idf::Header header = HeaderOf(h);
  const std::uint32_t count = header.record_count();

  struct Case {
    const char* what;
    Record record;
    std::int32_t code;
    std::uint16_t detail;
  };
  const Case cases[] = {
      {"duplicate unique key", Pair("n007", 9), kDbDuplicate, 0},
      {"shorter than its keys", Record(23, 'z'), kDbRecordTooSmall, 0},
  };
  for (const Case& c : cases) {
    env_->error_detail = 99;
    Record r = c.record;
    EXPECT_EQ(dbIns(h, r.data(), static_cast<std::uint16_t>(r.size())), c.code) << c.what;
    if (c.code == kDbDuplicate) {
      std::uint16_t detail = 0;
      dbGetErrorDetail(env_, &detail);
      EXPECT_EQ(detail, c.detail) << c.what;
    }
    EXPECT_EQ(header.record_count(), count) << c.what;
  }
  EXPECT_EQ(ReadBytes(dtf), data_before);  // nothing stored
  ExpectMatchesModel(h);

  // A read-only handle and a table without a data file refuse dbIns.
  ASSERT_EQ(dbCloseFile(h), 0);
  DbHandle* ro = Open(path_, 6);
  ASSERT_NE(ro, nullptr);
  Record r = Pair("new", 1);
  EXPECT_EQ(dbIns(ro, r.data(), 40), kDbNotAllowed);
  EXPECT_EQ(dbDel(ro), kDbNotAllowed);
  EXPECT_EQ(dbClearIdfFile(ro), kDbNotAllowed);
  DtfPosition pos{1032, 40};
  EXPECT_EQ(dbInsIDF(ro, nullptr, &pos), kDbNotAllowed);
  EXPECT_EQ(dbCloseFile(ro), 0);
  h = Open(path_, kExclusive);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dbInsIDF(h, nullptr, nullptr), kDbNotAllowed);
  DbHandle* none = Make(TwoKeySpec(1024), kExclusive, "n.idf", 4);
  EXPECT_EQ(dbIns(none, r.data(), 40), kDbNotAllowed);
  EXPECT_EQ(dbDel(none), kDbNotAllowed);
}

TEST_F(RecordWriteTest, InsertIdfIndexesStoredRecordsWithOrWithoutTheirBytes) {
  DbHandle* h = Make(TwoKeySpec(1024));
  Record a = Pair("stored-a", 3), b = Pair("stored-b", 3);
  DtfPosition pa{}, pb{};
  ASSERT_EQ(h->ops.store(h->dtf, &pa, a), 0);
  ASSERT_EQ(h->ops.store(h->dtf, &pb, b), 0);
  const Record data_before = ReadBytes(Path("a.dtf"));
  ASSERT_EQ(dbInsIDF(h, nullptr, &pa), 0);
  model_.Add(pa.offset, a);
  ASSERT_EQ(dbInsIDF(h, b.data(), &pb), 0);
  model_.Add(pb.offset, b);
  EXPECT_EQ(h->cursor.current.offset, pb.offset);
  EXPECT_EQ(ReadBytes(Path("a.dtf")), data_before);
  ExpectMatchesModel(h);
}

TEST_F(RecordWriteTest, HeightFourPathThatWouldSplitItsRootIsRefused) {
  // One 96-byte key: capacity 9 at both levels; ascending inserts fill the
  // right-hand path of a height-4 tree.
  DbHandle* h = Make(MakeSpec(100, 1024, {{0, {{0, 96, 0}}}}));
  int i = 0;
  std::int32_t code = 0;
  while ((code = Insert(h, TextRecord(100, {{0, Numbered("%08d", i)}}))) == 0) ++i;
  EXPECT_EQ(code, kDbTreeTooDeep);
  EXPECT_GT(i, 500);
  EXPECT_EQ(HeaderOf(h).key(0).height(), 4);
  const Record data_before = ReadBytes(Path("a.dtf"));
  EXPECT_EQ(Insert(h, TextRecord(100, {{0, Numbered("%08d", i + 1)}})), kDbTreeTooDeep);
  EXPECT_EQ(ReadBytes(Path("a.dtf")), data_before);
  // A key that lands elsewhere still goes in.
  EXPECT_EQ(Insert(h, TextRecord(100, {{0, "00000000x"}})), 0);
  ExpectMatchesModel(h);
}

TEST_F(RecordWriteTest, AnIndexAtItsLargestSizeRefusesInsertsAndSaysWhy) {
  // Eight 28-byte keys over 1024-byte pages, inserted in ascending order (half
  // full leaves), use up the 65535 page numbers before any tree is too deep.
  dbFreeEnv(env_);
  ASSERT_EQ(dbAllocEnv(&env_, 4096, 0), 0);
  DbFileSpec spec = MakeSpec(28, 1024, {});
  for (int k = 0; k < 8; ++k)
    spec.keys[spec.key_count++] = DbKeyDescriptor{1, 0, {DbKeyPart{0, 28, 0}}};
  DbHandle* h = Make(spec);
  int i = 0;
  std::int32_t code = 0;
  while ((code = Insert(h, TextRecord(28, {{0, Numbered("%028d", i)}}))) == 0) ++i;
  EXPECT_EQ(code, kDbDiskFull);
  const idf::Header header = HeaderOf(h);
  EXPECT_GT(header.page_count() + 8u * 5u, 65535u) << "the worst case of one more insert";
  EXPECT_LE(header.page_count(), 65535u);
  for (int k = 0; k < 8; ++k) EXPECT_LE(header.key(k).height(), 4) << k;
  EXPECT_EQ(header.record_count(), static_cast<std::uint32_t>(i));
  const char* full = OEM_TEXT("Archivo IDF lleno: ha alcanzado su tamaño máximo (65535 páginas)");
  EXPECT_STREQ(dbGetErrMsg(env_, 0), full);
  EXPECT_STREQ(dbGetErrMsg(env_, kDbDiskFull), full);
  EXPECT_STREQ(dbGetErrMsg(env_, kDbNotFound), "Registro no encontrado");
  // The refused insert stored nothing; the text holds through later calls
  // until a 17784 of another cause.
  ASSERT_EQ(dbFlushFile(h), 0);
  EXPECT_FILES_SOUND({path_});
  EXPECT_EQ(testing::FileSize(path_), std::uint64_t{header.page_count()} * 1024);
  EXPECT_STREQ(dbGetErrMsg(env_, kDbDiskFull), full);
  SetResult(env_, kDbDiskFull);
  EXPECT_STREQ(dbGetErrMsg(env_, 0), "Disco lleno");
}

TEST_F(RecordWriteTest, UpdateKeepsOrMovesTheRecordAndRefusalsKeepTheOldOne) {
  DbHandle* h = Make(TwoKeySpec(1024));
  for (int i = 0; i < 60; ++i) ASSERT_EQ(Insert(h, Pair(Numbered("u%03d", i), i % 5)), 0);
  const std::uint32_t at = WalkKey(h, 0)[10];  // "u010"

  // Same keys, other bytes, same size class: the record keeps its slot.
  StandOn(h, at);
  Record same = Pair("u010", 0);
  same[30] = 'Z';
  ASSERT_EQ(dbUpdate(h, same.data(), 40), 0);
  EXPECT_EQ(h->cursor.current.offset, at);
  model_.Remove(at);
  model_.Add(at, same);
  ExpectMatchesModel(h);

  // A changed key moves it in both keys.
  StandOn(h, at);
  Record moved = Pair("zz-last", 4);
  ASSERT_EQ(dbUpdate(h, moved.data(), 40), 0);
  model_.Remove(at);
  model_.Add(h->cursor.current.offset, moved);
  EXPECT_EQ(WalkKey(h, 0).back(), h->cursor.current.offset);
  ExpectMatchesModel(h);

  // A key that exists elsewhere: refused, the old record and cursor stay,
  // nothing new is stored.
  const std::uint32_t victim = WalkKey(h, 0)[20];
  StandOn(h, victim);
  const DbCursor cursor_before = h->cursor;
  ASSERT_EQ(dbFlushFile(h), 0);
  const Record data_before = ReadBytes(Path("a.dtf"));
  Record clash = Pair("u030", 1);
  EXPECT_EQ(dbUpdate(h, clash.data(), 40), kDbDuplicate);
  EXPECT_TRUE(h->cursor.active);
  EXPECT_EQ(h->cursor.current.offset, cursor_before.current.offset);
  EXPECT_EQ(h->cursor.pending, 0u);
  ExpectMatchesModel(h);
  EXPECT_EQ(ReadBytes(Path("a.dtf")), data_before);
  // Too short: refused the same way.
  Record tiny(10, 'q');
  EXPECT_EQ(dbUpdate(h, tiny.data(), 10), kDbRecordTooSmall);
  ExpectMatchesModel(h);
  // Without an active record.
  h->cursor.active = false;
  EXPECT_EQ(dbUpdate(h, clash.data(), 40), kDbNoActiveRecord);
}

TEST_F(RecordWriteTest, UpdateInPlaceRewritesOnlyWhenNoKeyChanges) {
  DbHandle* h = Make(TwoKeySpec(1024));
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Insert(h, Pair(Numbered("p%03d", i), i % 3)), 0);
  ASSERT_EQ(dbFlushFile(h), 0);
  const std::uint32_t at = WalkKey(h, 0)[5];
  const Record index_before = ReadBytes(path_);
  StandOn(h, at);
  Record same = Pair("p005", 2);
  same[35] = '!';
  ASSERT_EQ(dbUpdateInPlace(h, same.data(), 40), 0);
  ASSERT_EQ(dbFlushFile(h), 0);
  EXPECT_EQ(ReadBytes(path_), index_before);  // keys untouched
  model_.Replace(at, same);
  ExpectMatchesModel(h);
  Record read(40, 0);
  DtfPosition pos{at, 0};
  ASSERT_EQ(h->ops.read(h->dtf, &pos, read, 0, 0), 0);
  EXPECT_EQ(read, same);

  // A changed chained key: the update path, and the index follows.
  StandOn(h, at);
  Record regrouped = Pair("p005", 7);
  ASSERT_EQ(dbUpdateInPlace(h, regrouped.data(), 40), 0);
  model_.Remove(at);
  model_.Add(h->cursor.current.offset, regrouped);
  ExpectMatchesModel(h);
}

TEST_F(RecordWriteTest, ClearThenRebuildFromTheDataFile) {
  DbHandle* h = Make(TwoKeySpec(1024));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(Insert(h, Pair(Numbered("r%04d", i), i % 7)), 0);
  for (std::uint32_t offset : WalkKey(h, 0))
    if (offset % 3 == 0) ASSERT_EQ(Delete(h, offset), 0);
  ExpectMatchesModel(h);
  const std::uint16_t counter = HeaderOf(h).change_counter();
  ASSERT_EQ(dbClearIdfFile(h), 0);
  idf::Header header = HeaderOf(h);
  EXPECT_EQ(header.record_count(), 0u);
  EXPECT_EQ(header.page_count(), 1);
  EXPECT_EQ(header.free_count(), 0);
  EXPECT_EQ(header.set_list(), 0);
  EXPECT_EQ(header.change_counter(), counter + 1);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(header.key(k).height(), 0);
    EXPECT_EQ(header.key(k).entries(), 0u);
  }
  EXPECT_EQ(FileSize(path_), 1024u);
  ASSERT_EQ(dbFlushFile(h), 0);  // the dropped pages stay unwritten
  EXPECT_EQ(FileSize(path_), 1024u);

  std::uint32_t live = 0;
  DtfPosition pos{};
  std::int32_t deleted = 0;
  for (std::int32_t code = dtfFileStepFirst0(h->dtf, nullptr, 0, &pos, &deleted, nullptr);
       code == 0; code = dtfFileStepNext0(h->dtf, nullptr, 0, &pos, &deleted, nullptr)) {
    if (deleted) continue;
    ++live;
    ASSERT_EQ(dbInsIDF(h, nullptr, &pos), 0);
  }
  EXPECT_EQ(live, model_.size());
  // Positions are kept, so the model still describes the table (chains in
  // scan order, which is the insertion order here).
  ExpectMatchesModel(h);
}

}  // namespace
}  // namespace velor::engine::testing
