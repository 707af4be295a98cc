// Reads after a delete: the cursor stands on the record before the deleted
// one (pending state 1), after it (2) or nowhere (3), and each read mode
// takes that state as the search rules say.
#include <gtest/gtest.h>

#include "record_read.h"
#include "search_key.h"
#include "write_support.h"

namespace velor::engine::testing {
namespace {

class PendingReadTest : public WriteTest {
 protected:
  // A table of rows "a".."e" (unique key 0, chained key 1 all in group 1).
  DbHandle* Table(std::initializer_list<const char*> names, const std::string& file = "t.idf") {
    DbHandle* h = Make(TwoKeySpec(1024), kExclusive, file);
    for (const char* name : names) {
      Record r = TextRecord(40, {{0, name}});
      idf::Put32(r.data() + 20, 1);
      EXPECT_EQ(Insert(h, r), 0);
    }
    return h;
  }
  // Reads with `mode`; the first byte of the record read, or 0 on failure
  // with *code set.
  char Read(DbHandle* h, std::int32_t mode, std::int32_t* code) {
    std::uint8_t buffer[40] = {};
    *code = dbReadRecord(h, mode, ReadBuffer::Of(buffer), nullptr, 0, 0);
    return *code == 0 ? static_cast<char>(buffer[0]) : 0;
  }
  void DeleteNamed(DbHandle* h, const char* name) {
    ASSERT_EQ(dbSetKeyString(h, name), 0);
    std::int32_t code = 0;
    ASSERT_EQ(Read(h, kModeEqual, &code), name[0]) << code;
    ASSERT_EQ(dbDel(h), 0);
  }
};

TEST_F(PendingReadTest, ModesAfterADeleteFollowThePendingState) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> rows;
    const char* deleted;
    std::uint32_t pending;
    std::int32_t mode;
    char expect;  // record read, or 0 for `code`
    std::int32_t code;
  };
  const Case cases[] = {
      {"before: next reads the one after", {"a", "b", "c"}, "b", 1, kModeNext, 'c', 0},
      {"before: previous reads it as is", {"a", "b", "c"}, "b", 1, kModePrevious, 'a', 0},
      {"after: next reads it as is", {"b", "c"}, "b", 2, kModeNext, 'c', 0},
      {"after: previous moves from it", {"b", "c"}, "b", 2, kModePrevious, 0, kDbNoMoreRecords},
      {"re-read of the deleted record", {"a", "b", "c"}, "b", 1, kModeReread, 0, kDbRecordDeleted},
      {"nothing left: next", {"b"}, "b", 3, kModeNext, 0, kDbNoMoreRecords},
      {"nothing left: previous", {"b"}, "b", 3, kModePrevious, 0, kDbNoMoreRecords},
      {"nothing left: next equal", {"b"}, "b", 3, kModeNextEqual, 0, kDbNoMoreRecords},
      {"nothing left: next prefix", {"b"}, "b", 3, kModeNextPrefix, 0, kDbNoMoreRecords},
      {"nothing left: re-read", {"b"}, "b", 3, kModeReread, 0, kDbRecordDeleted},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model_ = TableModel{};
    DbHandle* h = Table(c.rows, "p" + std::to_string(n++) + ".idf");
    DeleteNamed(h, c.deleted);
    EXPECT_EQ(h->cursor.pending, c.pending);
    EXPECT_TRUE(h->cursor.active);
    std::int32_t code = 0;
    EXPECT_EQ(Read(h, c.mode, &code), c.expect);
    EXPECT_EQ(code, c.code);
    if (c.mode != kModeReread) EXPECT_EQ(h->cursor.pending, 0u);
    EXPECT_EQ(dbCloseFile(h), 0);
  }
}

TEST_F(PendingReadTest, AfterStateTurnsNextEqualIntoAnEqualSearch) {
  // Chained key 1: deleting the first of a chain leaves the cursor on the
  // next record of the chain (state 2); mode 8 searches the key from the
  // root and finds the chain's new first record.
  DbHandle* h = Table({"a", "b", "c"});
  ASSERT_EQ(dbSelectKey(h, 1), 0);
  std::uint8_t group[4];
  idf::Put32(group, 1);
  ASSERT_EQ(dbSetKeyOpaque(h, group, 4), 0);
  std::int32_t code = 0;
  ASSERT_EQ(Read(h, kModeEqual, &code), 'a');
  ASSERT_EQ(dbDel(h), 0);
  EXPECT_EQ(h->cursor.pending, 2u);
  EXPECT_EQ(Read(h, kModeNextEqual, &code), 'b');
  EXPECT_EQ(Read(h, kModeNextEqual, &code), 'c');
  EXPECT_EQ(Read(h, kModeNextEqual, &code), 0);
  EXPECT_EQ(code, kDbNoMoreRecords);
}

}  // namespace
}  // namespace velor::engine::testing
