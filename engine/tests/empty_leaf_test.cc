// A leaf page that holds no items, under an internal page: whether the whole
// page was zeroed or only its item count, every read that reaches it (a
// look-up, a walk, a prefix search over a chained key) ends on the damaged
// page path naming the page, instead of answering "not found" or skipping
// the leaf. The file checker calls the same files damaged, for files of any
// writer; leaves below the half-fill stay readable for both, and a delete
// never leaves such a small key an empty leaf.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fatal.h"
#include "filecheck/filecheck.h"
#include "idf_format.h"
#include "record_read.h"
#include "record_write.h"
#include "search_key.h"
#include "search_support.h"

namespace velor::engine::testing {
namespace {

// What a writer other than this engine may leave: below half-fill is sound.
filecheck::Options ForeignFiles() {
  filecheck::Options o = filecheck::TestOptions();
  o.engine_invariants = false;
  return o;
}

class EmptyLeafTest : public SearchTest {
 protected:
  // The search key of `record` in key `k`, `length` bytes of it.
  void SetKey(DbHandle* h, std::size_t k, const Record& record, std::int32_t length) {
    KeyBuffer key;
    BuildKeyBytes(KeyLayout::From(idf::Header(h->header.get()), k), record, key);
    ASSERT_EQ(dbSelectKey(h, static_cast<std::int32_t>(k)), 0);
    ASSERT_EQ(dbSetKeyOpaque(h, key.data(), length), 0);
  }
  std::int32_t Read(DbHandle* h, std::int32_t mode) {
    std::uint16_t length = 0;
    return dbReadRecord(h, mode, ReadBuffer::Of(buffer_), &length, 0, 0);
  }
  // The leaf page that holds `record` in key `k` of the loaded table.
  std::uint16_t LeafOf(std::size_t k, const Record& record) {
    DbHandle* h = Open(loaded_.index_path);
    EXPECT_NE(h, nullptr);
    SetKey(h, k, record, 96);
    EXPECT_EQ(Read(h, kModeEqual), 0);
    EXPECT_GE(h->cursor.depth, 2);
    const std::uint16_t page = h->cursor.path[h->cursor.depth - 1].page;
    dbCloseFile(h);
    return page;
  }
  // Reads forward from the first record until a read fails; the code.
  std::int32_t WalkAll(DbHandle* h, std::size_t k) {
    EXPECT_EQ(dbSelectKey(h, static_cast<std::int32_t>(k)), 0);
    std::int32_t code = Read(h, kModeFirst);
    for (std::size_t reads = 0; code == 0 && reads <= records_.size(); ++reads)
      code = Read(h, kModeNext);
    return code;
  }

  std::uint8_t buffer_[kRecordLength];
};

TEST_F(EmptyLeafTest, EveryReadReachingAnEmptiedLeafTakesTheDamagedPagePath) {
  dbCloseFile(LoadTable(60));
  const auto good = ReadBytes(loaded_.index_path);
  const Record& target = records_[5];
  struct Damage {
    const char* what;
    bool whole_page;  // else only the item count
  };
  struct Reader {
    const char* what;
    std::size_t key;
    std::function<void(DbHandle*)> run;
  };
  const Damage damages[] = {{"page zeroed", true}, {"count zeroed", false}};
  const Reader reads[] = {
      {"look-up", kUnique,
       [&](DbHandle* h) {
         SetKey(h, kUnique, target, 96);
         Read(h, kModeEqual);
       }},
      {"walk", kUnique, [&](DbHandle* h) { WalkAll(h, kUnique); }},
      {"prefix search on a chained key", kGroup,
       [&](DbHandle* h) {
         SetKey(h, kGroup, target, 6);  // its whole value, as a word
         Read(h, kModePrefix);
       }},
  };
  for (const Reader& read : reads) {
    WriteBytes(loaded_.index_path, good);
    const std::uint16_t leaf = LeafOf(read.key, target);
    for (const Damage& d : damages) {
      SCOPED_TRACE(::testing::Message() << read.what << ", " << d.what << ", page " << leaf);
      auto bytes = good;
      const std::size_t at = std::size_t{leaf} * 1024;
      if (d.whole_page)
        std::fill(bytes.begin() + at, bytes.begin() + at + 1024, 0);
      else
        idf::Put16(bytes.data() + at, 0);
      WriteBytes(loaded_.index_path, bytes);

      // The checker, taking the file as anyone's, sees the same damage.
      filecheck::Report report = filecheck::CheckIndex(loaded_.index_path, ForeignFiles());
      bool flagged = false;
      for (const filecheck::Fault& f : report.faults)
        flagged |= f.kind == filecheck::Kind::kItemCount && f.page == leaf;
      EXPECT_TRUE(flagged) << report.Text();

      DbHandle* h = Open(loaded_.index_path);
      ASSERT_NE(h, nullptr);
      EXPECT_EXIT(read.run(h), ::testing::ExitedWithCode(kFatalStatus),
                  "t\\.idf: p.+gina " + std::to_string(leaf) + ": hoja sin elementos");
      dbCloseFile(h);
    }
  }
  WriteBytes(loaded_.index_path, good);
}

// Leaves of 1 and 2 items over a 3-record key (below the half-fill of 5):
// sound for reads, to the checker and the engine alike. Deleting the lone
// item of the first leaf leaves a tree without an empty leaf, which both
// still read whole.
TEST_F(EmptyLeafTest, SmallLeavesStayReadableAndADeleteLeavesNoEmptyOne) {
  const DbFileSpec spec = MakeSpec(4, 1024, {{0, {{0, 4, 0}}}});
  LoadOptions options;
  options.leaf_counts = {1, 2};
  records_ = {Bytes("AA.."), Bytes("ABX."), Bytes("AC..")};
  loaded_ = BulkLoad(env_, Path("small.idf"), spec, records_, options);
  EXPECT_FILES_SOUND({loaded_.index_path}, ForeignFiles());
  auto keys_in_order = [&](DbHandle* h) {
    std::vector<std::string> keys;
    std::uint8_t record[4];
    std::uint16_t length = 0;
    for (std::int32_t code = dbReadRecord(h, kModeFirst, ReadBuffer::Of(record), &length, 0, 0);
         code == 0 && keys.size() <= records_.size();
         code = dbReadRecord(h, kModeNext, ReadBuffer::Of(record), &length, 0, 0))
      keys.emplace_back(reinterpret_cast<const char*>(record), 4);
    return keys;
  };
  DbHandle* h = Open(loaded_.index_path, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(keys_in_order(h), (std::vector<std::string>{"AA..", "ABX.", "AC.."}));
  ASSERT_EQ(dbSetKeyOpaque(h, "AA..", 4), 0);
  std::uint8_t record[4];
  std::uint16_t length = 0;
  ASSERT_EQ(dbReadRecord(h, kModeEqual, ReadBuffer::Of(record), &length, 0, 0), 0);
  ASSERT_EQ(dbDel(h), 0);
  ASSERT_EQ(dbCloseFile(h), 0);
  EXPECT_FILES_SOUND({loaded_.index_path}, ForeignFiles());
  h = Open(loaded_.index_path);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(keys_in_order(h), (std::vector<std::string>{"ABX.", "AC.."}));
  dbCloseFile(h);
}

}  // namespace
}  // namespace velor::engine::testing
