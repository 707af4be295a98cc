// Tables whose caller keeps the records, keys included, in the record file
// (DbFileSpec::keyed_records): an index that says there is no record file is
// refused as damaged, and a record read that is not the one its index entry
// names (keys exchanged in a leaf, records exchanged in the record file)
// gives the damaged-index code instead of another key's record. A caller
// that says nothing reads such files as before, and a table that truly has
// no record file still opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handle.h"
#include "idf_format.h"
#include "idf_support.h"
#include "record_read.h"
#include "record_write.h"
#include "search_key.h"
#include "tree_search.h"

namespace velor::engine::testing {
namespace {

constexpr std::uint16_t kLength = 8;  // 4 bytes of key 0, 4 of key 1

// Key 0 unique at 0..4, key 1 with duplicates (chained) at 4..8.
DbFileSpec Spec(bool keyed) {
  DbFileSpec spec = MakeSpec(kLength, 1024, {{0, {{0, 4, 0}}}, {1, {{4, 4, 0}}}});
  spec.keyed_records = keyed ? 1 : 0;
  return spec;
}

// Key 1 holds xxxx once and yyyy twice (a chain of two).
const char* const kRecords[] = {"AAAAxxxx", "BBBByyyy", "CCCCyyyy"};

class KeyedRecordsTest : public IdfTest {
 protected:
  // The three records, inserted in key order, in a new type-0 pair
  // `name`.idf / `name`.dtf.
  std::string Table(const std::string& name = "a") {
    const DbFileSpec spec = Spec(false);
    const std::string p = Create(spec, 0, name + ".idf");
    DbHandle* h = Open(p, DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE, &spec);
    EXPECT_NE(h, nullptr);
    for (const char* r : kRecords) {
      std::uint8_t bytes[kLength];
      std::memcpy(bytes, r, kLength);
      EXPECT_EQ(dbIns(h, bytes, kLength), 0);
    }
    EXPECT_EQ(dbCloseFile(h), 0);
    return p;
  }
  // Reads by `mode` in key `key` (search key `text`), the whole record into
  // `record_`; returns the code.
  std::int32_t Read(DbHandle* h, int key, const char* text, std::int32_t mode) {
    EXPECT_EQ(dbSelectKey(h, key), 0);
    if (text) {
      EXPECT_EQ(dbSetKeyString(h, text), 0);
    }
    std::memset(record_, '?', sizeof record_);
    return dbReadRecord(h, mode, ReadBuffer::Of(record_), nullptr, 0, 0);
  }
  std::string Record() const { return std::string(reinterpret_cast<const char*>(record_), kLength); }
  void SetType(const std::string& index, std::uint8_t type) {
    auto bytes = ReadBytes(index);
    bytes[idf::kOffDtfType] = type;
    WriteBytes(index, bytes);
  }

  std::uint8_t record_[kLength];
};

TEST_F(KeyedRecordsTest, AnIndexWithoutRecordFileIsDamagedForKeyedRecordsOnly) {
  const DbFileSpec keyed = Spec(true), plain = Spec(false);
  // A table made without a record file opens for a caller that keeps no
  // records in one.
  const std::string none = Create(plain, 4, "none.idf");
  DbHandle* h = Open(none, 5, &plain);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dbCloseFile(h), 0);
  EXPECT_EQ(Open(none, 5, &keyed), nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbIdfDamaged);

  // A table with its records whose header's type byte says 4.
  const std::string p = Table();
  SetType(p, 4);
  h = Open(p, 5, &keyed);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(dbGetErrCode(env_), kDbIdfDamaged);
  EXPECT_EQ(dbGetErrDtfPath(env_), nullptr) << "the index is at fault, not the record file";
  h = Open(p, 5, &plain);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dbCloseFile(h), 0);

  // The same change while the handle is temporarily closed: its reopen
  // refuses the file, and reads again once the header is sound.
  SetType(p, 0);
  h = Open(p, 5, &keyed);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Read(h, 0, "BBBB", kModeEqual), 0);
  ASSERT_EQ(dbTempCloseFile(h), 0);
  SetType(p, 4);
  // The key and the search key survive the temporary close.
  const auto reread = [&] { return dbReadRecord(h, kModeEqual, ReadBuffer::Of(record_), nullptr, 0, 0); };
  EXPECT_EQ(reread(), kDbIdfDamaged);
  EXPECT_FALSE(h->open);
  SetType(p, 0);
  EXPECT_EQ(reread(), 0);
  EXPECT_EQ(Record(), "BBBByyyy");
  EXPECT_EQ(dbCloseFile(h), 0);
}

// The first leaf of key 0, as page number and the offset of its items.
std::size_t FirstLeafItems(const std::vector<std::uint8_t>& index, std::size_t key) {
  const std::size_t d = idf::kOffKeys + key * idf::kKeyDescSize;
  const std::size_t page = index[idf::kOffPageSize] | index[idf::kOffPageSize + 1] << 8;
  std::size_t at = index[d + idf::kKdRoot] | index[d + idf::kKdRoot + 1] << 8;
  for (int level = 1; level < index[d + idf::kKdHeight]; ++level)
    at = index[at * page + 2] | index[at * page + 3] << 8;  // child 0
  return at * page + 2;
}

TEST_F(KeyedRecordsTest, ARecordThatIsNotItsEntrysIsDamagedNeverShown) {
  struct Damage {
    const char* what;
    void (*make)(const std::string& index, const std::string& data);
  };
  const Damage damages[] = {
      {"the first two keys of key 0's leaf exchanged",
       [](const std::string& index, const std::string&) {
         auto bytes = ReadBytes(index);
         const std::size_t items = FirstLeafItems(bytes, 0);
         const std::size_t item = bytes[idf::kOffKeys + idf::kKdLeafItem];
         std::swap_ranges(bytes.begin() + items, bytes.begin() + items + 4,
                          bytes.begin() + items + item);
         WriteBytes(index, bytes);
       }},
      {"the first two records exchanged in the record file",
       [](const std::string&, const std::string& data) {
         // Slots of 16 bytes from 1024: an 8-byte header, then the record.
         auto bytes = ReadBytes(data);
         std::swap_ranges(bytes.begin() + 1032, bytes.begin() + 1040, bytes.begin() + 1048);
         WriteBytes(data, bytes);
       }},
  };
  int n = 0;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string name = "t" + std::to_string(++n);
    const std::string p = Table(name);
    d.make(p, Path(name + ".dtf"));
    const DbFileSpec keyed = Spec(true), plain = Spec(false);

    // Unchecked, the entry of AAAA gives BBBB's record.
    DbHandle* h = Open(p, 5, &plain);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Read(h, 0, "AAAA", kModeEqual), 0);
    EXPECT_EQ(Record(), "BBBByyyy");
    EXPECT_EQ(dbCloseFile(h), 0);

    h = Open(p, 5, &keyed);
    ASSERT_NE(h, nullptr);
    const struct {
      const char* what;
      int key;
      const char* text;
      std::int32_t mode;
    } reads[] = {
        {"exact", 0, "AAAA", kModeEqual},
        {"first", 0, nullptr, kModeFirst},
        {"first of the chained key", 1, nullptr, kModeFirst},
    };
    for (const auto& r : reads) {
      SCOPED_TRACE(r.what);
      const std::int32_t code = Read(h, r.key, r.text, r.mode);
      if (r.key == 1 && std::string(d.what).find("leaf") != std::string::npos) {
        // Key 1's entries were not touched: its records are its own.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Record(), "AAAAxxxx");
        continue;
      }
      EXPECT_EQ(code, kDbIdfDamaged);
      EXPECT_EQ(Record(), std::string(kLength, '\0')) << "no bytes of another record";
      EXPECT_EQ(Read(h, 0, nullptr, kModeNext), kDbNoActiveRecord);
    }
    // Positioned without bytes, then re-read with them (the two calls of a
    // variable-length read): the re-read is judged.
    ASSERT_EQ(dbSelectKey(h, 0), 0);
    ASSERT_EQ(dbSetKeyString(h, "AAAA"), 0);
    ASSERT_EQ(dbReadRecord(h, kModeEqual, ReadBuffer::None(), nullptr, 0, 0), 0);
    EXPECT_EQ(dbReadRecord(h, kModeReread, ReadBuffer::Of(record_), nullptr, 0, 0), kDbIdfDamaged);
    // The sound entry after the two reads as it is.
    EXPECT_EQ(Read(h, 0, "CCCC", kModeEqual), 0);
    EXPECT_EQ(Record(), "CCCCyyyy");
    EXPECT_EQ(dbCloseFile(h), 0);
  }
}

TEST_F(KeyedRecordsTest, ASoundTableReadsWholeInEveryOrder) {
  const std::string p = Table();
  const DbFileSpec keyed = Spec(true);
  DbHandle* h = Open(p, 5, &keyed);
  ASSERT_NE(h, nullptr);
  for (int key : {0, 1}) {
    std::vector<std::string> forward;
    for (std::int32_t code = Read(h, key, nullptr, kModeFirst); code == 0;
         code = Read(h, key, nullptr, kModeNext))
      forward.push_back(Record());
    EXPECT_EQ(forward, (std::vector<std::string>{kRecords[0], kRecords[1], kRecords[2]})) << key;
    EXPECT_EQ(Read(h, key, nullptr, kModeLast), 0);
    EXPECT_EQ(Record(), kRecords[2]);
  }
  // A read of the first bytes only (short of the key) and a read by
  // position are read as before.
  ASSERT_EQ(dbSelectKey(h, 0), 0);
  std::uint8_t two[2];
  EXPECT_EQ(dbReadRecord(h, kModeFirst, ReadBuffer::Of(two), nullptr, 0, 2), 0);
  std::uint32_t at = 0;
  ASSERT_EQ(dbCurrentRecordPosition(h, &at), 0);
  EXPECT_EQ(dbReadPositionedRecord(h, at, ReadBuffer::Of(record_), nullptr, 0, 0), 0);
  EXPECT_EQ(Record(), kRecords[0]);
  EXPECT_EQ(dbCloseFile(h), 0);
}

}  // namespace
}  // namespace velor::engine::testing
