// The search rules on files built by dbIns: every mode, from the root and
// from a record, gives the same records on a table inserted record by record
// as on the same table written whole by the test bulk loader.
#include <gtest/gtest.h>

#include "record_write.h"
#include "search_support.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {

// Stores the same 400 records in two tables, one bulk loaded as the reference and one filled by
// single inserts, then runs identical searches and moves on both and compares return codes and
// record offsets. The fixture adds nothing to SearchTest and only gives the test its own name.
class DbInsSearchTest : public SearchTest {};

TEST_F(DbInsSearchTest, ModesAgreeWithTheBulkLoadedTable) {
  const int n = 400;
  DbHandle* loaded = LoadTable(n, "bulk.idf");
  ASSERT_NE(loaded, nullptr);
  const std::string built_path = Path("ins.idf");
  const DbFileSpec spec = TableSpec(1024);
  ASSERT_EQ(dbCreateFiles(env_, built_path.c_str(), nullptr, 0, &spec), 0);
  DbHandle* built = Open(built_path, kExclusive);
  ASSERT_NE(built, nullptr);
  for (Record r : records_) ASSERT_EQ(dbIns(built, r.data(), kRecordLength), 0);
  ASSERT_EQ(dbFlushFile(built), 0);
  EXPECT_FILES_SOUND({built_path});
  // A tree of height 3 or more makes the searches descend through several levels instead of ending
  // in a root that holds all keys.
  EXPECT_GE(idf::Header(built->header.get()).key(kUnique).height(), 3);

  const idf::Header header(loaded->header.get());
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(::testing::Message() << "key " << k);
    EXPECT_EQ(WalkKey(built, k), WalkKey(loaded, k));
    const KeyLayout layout = KeyLayout::From(header, k);
    // A step of 7 samples 58 records, from 0 up to the last one, 399 = 57 * 7.
    for (int i = 0; i < n; i += 7) {
      KeyBuffer key;
      BuildKeyBytes(layout, records_[static_cast<std::size_t>(i)], key);
      for (std::size_t length : {std::size_t{layout.key_length}, std::size_t{2}}) {
        for (std::int32_t mode = kModeEqual; mode <= kModeLast; ++mode) {
          DbCursor a{}, b{};
          const SearchKey s{&key, length};
          const std::int32_t ca = SearchTree(built, a, k, mode, s);
          const std::int32_t cb = SearchTree(loaded, b, k, mode, s);
          ASSERT_EQ(ca, cb) << "mode " << mode << " record " << i;
          // A search that found nothing leaves no record to move from, so only the code is
          // compared.
          if (ca != 0) continue;
          EXPECT_EQ(a.current.offset, b.current.offset) << "mode " << mode << " record " << i;
          for (std::int32_t move : {kModeNext, kModePrevious, kModeNextEqual, kModeNextPrefix}) {
            // The moves work on copies, so each one starts from the record the search found.
            DbCursor ma = a, mb = b;
            const std::int32_t ra = MoveCursor(built, ma, k, move, s);
            ASSERT_EQ(ra, MoveCursor(loaded, mb, k, move, s)) << "move " << move;
            if (ra == 0) EXPECT_EQ(ma.current.offset, mb.current.offset) << "move " << move;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace velor::engine::testing
