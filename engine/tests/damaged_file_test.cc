// Index files damaged in ways the checked page views cannot see on their own:
// a tree height that disagrees with the pages, chain links that do not link
// back, and a file cut short. Each is refused with a code and leaves the
// files as they were; no walk runs for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "idf_pages.h"
#include "record_read.h"
#include "record_write.h"
#include "search_key.h"
#include "search_support.h"

namespace velor::engine::testing {
namespace {

class DamagedFileTest : public SearchTest {
 protected:
  // Positions by `mode` (search key `key`, 96 bytes, in key `k`).
  std::int32_t Read(DbHandle* h, std::int32_t mode) {
    std::uint16_t length = 0;
    return dbReadRecord(h, mode, ReadBuffer::Of(buffer_), &length, 0, 0);
  }
  std::int32_t Position(DbHandle* h, std::size_t k, const KeyBuffer& key, std::int32_t mode) {
    EXPECT_EQ(dbSelectKey(h, static_cast<std::int32_t>(k)), 0);
    EXPECT_EQ(dbSetKeyOpaque(h, key.data(), 96), 0);
    return Read(h, mode);
  }
  // Reads by `move` from where the cursor stands until a read fails (at most
  // `bound` reads); returns the failing code, *reads the successful ones.
  std::int32_t Walk(DbHandle* h, std::int32_t move, int bound, int* reads) {
    *reads = 0;
    for (std::int32_t code; *reads <= bound; ++*reads)
      if ((code = Read(h, move)) != 0) return code;
    return 0;
  }
  std::uint8_t buffer_[kRecordLength];
};

TEST_F(DamagedFileTest, AHeightOfOneOnADeeperTreeIsRefusedAndChangesNothing) {
  struct Case {
    int records;
    std::size_t key;
    int height;  // the tree's real height
  };
  const Case cases[] = {{20, kUnique, 2}, {60, kUnique, 3}, {260, kGroup, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records, key " << c.key);
    dbCloseFile(LoadTable(c.records, "h" + std::to_string(c.records) + ".idf"));
    ASSERT_EQ(loaded_.heights[c.key], c.height);
    auto index = ReadBytes(loaded_.index_path);
    index[idf::kOffKeys + c.key * idf::kKeyDescSize + idf::kKdHeight] = 1;
    WriteBytes(loaded_.index_path, index);
    const auto data = ReadBytes(loaded_.data_path);

    DbHandle* h = Open(loaded_.index_path, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
    ASSERT_NE(h, nullptr);
    KeyBuffer stored;
    BuildKeyBytes(KeyLayout::From(idf::Header(h->header.get()), c.key), records_[3], stored);
    for (std::int32_t mode : {kModeEqual, kModePrefix, kModeGreaterEqual, kModeFirst, kModeLast})
      EXPECT_EQ(Position(h, c.key, stored, mode), kDbTreeDamaged) << "mode " << mode;
    // The other keys still read; a move from there into the damaged key
    // re-locates through it and is refused the same way.
    const std::size_t other = c.key == kUnique ? kNumber : kUnique;
    KeyBuffer none{};
    ASSERT_EQ(Position(h, other, none, kModeFirst), 0);
    ASSERT_EQ(dbSelectKey(h, static_cast<std::int32_t>(c.key)), 0);
    EXPECT_EQ(Read(h, kModeNext), kDbTreeDamaged);

    Record fresh = TableRecord(c.records + 1, c.records + 2);
    EXPECT_EQ(dbIns(h, fresh.data(), kRecordLength), kDbTreeDamaged);
    EXPECT_EQ(dbGetErrCode(env_), kDbTreeDamaged);
    ASSERT_EQ(dbCloseFile(h), 0);
    EXPECT_EQ(ReadBytes(loaded_.index_path), index);
    EXPECT_EQ(ReadBytes(loaded_.data_path), data);
  }
}

// Every link of a chain is checked where a walk crosses it, the first
// item's as any other's: a damaged chain is refused on a forward and on a
// backward walk before all its records were read (never taken for a
// shorter chain), and the file checker finds the same damage.
TEST_F(DamagedFileTest, ChainWalksRefuseAnyLinkThatDoesNotLinkBack) {
  DbHandle* h = LoadTable(60);
  const KeyModel m = Model(h, kGroup);
  // A chain of three records that has a value after it.
  auto three = std::find_if(m.entries.begin(), m.entries.end() - 1,
                            [](const ModelEntry& e) { return e.offsets.size() == 3; });
  ASSERT_NE(three, m.entries.end() - 1);
  // Its items: first, second, third.
  idf::ChainRef items[3];
  DbCursor c;
  ASSERT_EQ(SearchTree(h, c, kGroup, kModeEqual, {&three->key, 96}), 0);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      ASSERT_EQ(MoveCursor(h, c, kGroup, kModeNext, {&three->key, 96}), 0);
    }
    items[i] = {c.chain_current_page, c.chain_current_item};
  }
  ASSERT_EQ(dbCloseFile(h), 0);
  const auto good = ReadBytes(loaded_.index_path);  // found sound when loaded

  enum Field { kPrev = 0, kNext = 4 };
  struct Case {
    int item;
    Field field;
    int target;
    const char* what;
  };
  const Case cases[] = {
      {0, kNext, 0, "first names itself as next"},
      {0, kPrev, 0, "first names itself as previous"},
      {0, kPrev, 1, "first's previous is the second"},
      {1, kNext, 1, "second names itself as next"},
      {1, kPrev, 1, "second names itself as previous"},
      {2, kNext, 2, "third names itself as next"},
      {2, kPrev, 2, "third names itself as previous"},
      {2, kNext, 1, "third's next goes back to the second"},
      {2, kPrev, 0, "third's previous skips to the first"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto bytes = good;
    const idf::ChainRef at = items[k.item], to = items[k.target];
    const std::size_t offset =
        std::size_t{at.page} * 1024 + idf::ChainFirstOffset(72) + 14u * at.item + k.field;
    idf::Put16(&bytes[offset], to.page);
    idf::Put16(&bytes[offset + 2], to.item);
    WriteBytes(loaded_.index_path, bytes);
    h = Open(loaded_.index_path);
    ASSERT_NE(h, nullptr);
    // Forward from the chain's first record: the read that takes it counts.
    int reads = 0;
    std::int32_t code = Position(h, kGroup, three->key, kModeEqual);
    if (code == 0) {
      code = Walk(h, kModeNext, 10, &reads);
      ++reads;
    }
    EXPECT_EQ(code, kDbTreeDamaged);
    EXPECT_LT(reads, 3);
    // Backward from the value after it, into the chain from its last record.
    ASSERT_EQ(Position(h, kGroup, three->key, kModeGreater), 0);
    EXPECT_EQ(Walk(h, kModePrevious, 10, &reads), kDbTreeDamaged);
    EXPECT_LT(reads, 3);
    ASSERT_EQ(dbCloseFile(h), 0);

    const filecheck::Report report = filecheck::CheckIndex(loaded_.index_path);
    EXPECT_GT(report.Count(filecheck::Kind::kChain), 0u) << report.Text();
  }
}

// Damage that a search would otherwise read as "not found": a child that
// names a page above it on the way down (a loop), and a leaf key out of
// order (its first byte flipped, so that the binary search turns away from
// the key it looks for). Both are refused with the code of a damaged tree,
// on searches and on walks that cross them; searches that never meet the
// damage answer as before, and the file checker finds both.
TEST_F(DamagedFileTest, ALoopOrAKeyOutOfOrderIsDamageNotAMiss) {
  dbCloseFile(LoadTable(60));
  ASSERT_EQ(loaded_.heights[kUnique], 3);
  DbHandle* h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  const KeyModel m = Model(h, kUnique);
  // An entry under the root's second child or further, in a leaf of at
  // least three items, on the item the leaf's binary search probes first.
  DbCursor c;
  std::size_t mid = m.entries.size() / 2;
  ASSERT_EQ(SearchTree(h, c, kUnique, kModeEqual, {&m.entries[mid].key, 96}), 0);
  ASSERT_GT(c.path[0].index, 0);
  ASSERT_GE(c.path[2].count, 3);
  const std::uint16_t probe = c.path[2].count / 2;
  mid = mid + probe - c.path[2].index;
  ASSERT_EQ(SearchTree(h, c, kUnique, kModeEqual, {&m.entries[mid].key, 96}), 0);
  ASSERT_EQ(c.path[2].index, probe);
  const KeyBuffer& after_probe = m.entries[mid + 1].key;
  ASSERT_EQ(dbCloseFile(h), 0);
  const auto good = ReadBytes(loaded_.index_path);

  // The internal page above that leaf and the child link it follows to it.
  const std::uint16_t internal = c.path[1].page, via = c.path[1].index;
  ASSERT_LT(internal, 256);  // its number is one byte
  const std::size_t page = 1024, key_length = 96, leaf_item = key_length + 6;
  const std::size_t child_link =
      std::size_t{internal} * page + (via == 0 ? 2 : 4 + (key_length + 2) * (via - 1) + key_length);
  const std::size_t probed_key = std::size_t{c.path[2].page} * page + 2 + leaf_item * probe;
  // A key that the table does not hold, between two stored ones under the
  // root's first child, away from the damage.
  KeyBuffer absent = m.entries[1].key;
  absent[6] = '5';  // K00001 < K000015 < K00002

  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::int32_t walk;  // what a walk over every record ends with
    filecheck::Kind checker_finds;
  };
  const Case cases[] = {
      {"a child link names its own page",
       [&](std::vector<std::uint8_t>& b) { idf::Put16(&b[child_link], internal); }, kDbTreeDamaged,
       filecheck::Kind::kClaimedTwice},
      {"a leaf key's first byte flipped (a walk does not compare keys)",
       [&](std::vector<std::uint8_t>& b) { b[probed_key] ^= 0xFF; }, kDbNoMoreRecords,
       filecheck::Kind::kOrder},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto bytes = good;
    k.damage(bytes);
    WriteBytes(loaded_.index_path, bytes);
    h = Open(loaded_.index_path);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Position(h, kUnique, after_probe, kModeEqual), kDbTreeDamaged);
    EXPECT_EQ(Position(h, kUnique, after_probe, kModeGreaterEqual), kDbTreeDamaged);
    int reads = 0;
    ASSERT_EQ(Position(h, kUnique, m.entries[0].key, kModeFirst), 0);
    EXPECT_EQ(Walk(h, kModeNext, static_cast<int>(m.entries.size()), &reads), k.walk);
    EXPECT_LT(reads, static_cast<int>(m.entries.size()));
    // Away from the damage a stored key is found and an absent one is not.
    EXPECT_EQ(Position(h, kUnique, m.entries[1].key, kModeEqual), 0);
    EXPECT_EQ(Position(h, kUnique, absent, kModeEqual), kDbNotFound);
    ASSERT_EQ(dbCloseFile(h), 0);
    EXPECT_EQ(ReadBytes(loaded_.index_path), bytes);

    const filecheck::Report report = filecheck::CheckIndex(loaded_.index_path);
    EXPECT_GT(report.Count(k.checker_finds), 0u) << report.Text();
  }
}

TEST_F(DamagedFileTest, AFileShorterThanItsPagesIsRefusedAtOpenAndReload) {
  dbCloseFile(LoadTable(60));
  const std::string p = loaded_.index_path;
  const auto good = ReadBytes(p);
  const std::size_t whole = good.size();
  ASSERT_EQ(whole % 1024, 0u);
  struct Case {
    std::size_t size;
    std::int32_t code;
    const char* what;
  };
  const Case cases[] = {
      {whole / 2 / 1024 * 1024, kDbIdfDamaged, "cut to half"},
      {whole - 1024, kDbIdfDamaged, "one page short"},
      {whole - 100, kDbIdfDamaged, "not a whole number of pages"},
      {500, kDbIdfDamaged, "shorter than the header"},
      {0, kDbIdfDamaged, "empty"},
      {whole + 1024, 0, "one page longer"},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes.resize(c.size, 0);
    WriteBytes(p, bytes);
    DbHandle* h = Open(p);
    EXPECT_EQ(h != nullptr, c.code == 0) << c.what;
    EXPECT_EQ(dbGetErrCode(env_), c.code) << c.what;
    dbCloseFile(h);
  }
  // Nothing was left open by the refusals.
  WriteBytes(p, good);
  DbHandle* lone = Open(p, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  ASSERT_NE(lone, nullptr);
  ASSERT_EQ(dbCloseFile(lone), 0);

  // Cut while open: the reopen of a temporarily closed handle and the reload
  // under a shared handle's lock both refuse it.
  std::uint32_t count = 0;
  DbHandle* temp = Open(p);
  DbHandle* shared = Open(p, DB_ACCESS_SHARED | DB_ACCESS_READONLY);
  ASSERT_NE(temp, nullptr);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(dbTempCloseFile(temp), 0);
  std::filesystem::resize_file(p, whole - 1024);
  EXPECT_EQ(dbRecordCount(temp, &count), kDbIdfDamaged);
  EXPECT_EQ(dbRecordCount(shared, &count), kDbIdfDamaged);
  std::filesystem::resize_file(p, whole);
  EXPECT_EQ(dbRecordCount(temp, &count), 0);
  EXPECT_EQ(count, 60u);
  EXPECT_EQ(dbRecordCount(shared, &count), 0);
  dbCloseFile(temp);
  dbCloseFile(shared);
}

}  // namespace
}  // namespace velor::engine::testing
