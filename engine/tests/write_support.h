// Fixtures of the write tests: tables made and opened for writing, with the
// ordered model of table_model.h learning every write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codes.h"
#include "filecheck/testing.h"
#include "handle.h"
#include "idf_open.h"
#include "idf_support.h"
#include "key_compare.h"
#include "record_write.h"
#include "table_model.h"
#include "tree_search.h"

namespace velor::engine::testing {

inline constexpr std::uint32_t kExclusive = DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE;  // 9
inline constexpr std::uint32_t kShared = DB_ACCESS_SHARED | DB_ACCESS_READWRITE;        // 10

class WriteTest : public IdfTest {
 protected:
  DbHandle* Make(const DbFileSpec& spec, std::uint32_t flags = kExclusive,
                 const std::string& name = "t.idf", std::int32_t type = 0) {
    path_ = Create(spec, type, name);
    DbHandle* h = Open(path_, flags);
    EXPECT_NE(h, nullptr) << dbGetErrCode(env_);
    return h;
  }
  // Inserts `record`; on success the model learns it.
  std::int32_t Insert(DbHandle* h, Record record) {
    std::int32_t code = dbIns(h, record.data(), static_cast<std::uint16_t>(record.size()));
    if (code == 0) model_.Add(h->cursor.current.offset, record);
    return code;
  }
  // Positions the handle's cursor on the record at `offset` (key 0 order).
  void StandOn(DbHandle* h, std::uint32_t offset) {
    h->cursor = DbCursor{};
    h->cursor.current = DtfPosition{offset, 0};
    ASSERT_EQ(Relocate(h, h->cursor, h->selected_key), 0);
    h->cursor.active = true;
    h->cursor.key_in_use = h->selected_key;
  }
  std::int32_t Delete(DbHandle* h, std::uint32_t offset) {
    StandOn(h, offset);
    std::int32_t code = dbDel(h);
    if (code == 0) model_.Remove(offset);
    return code;
  }
  // The files are sound and every key reaches exactly the model's records.
  void ExpectMatchesModel(DbHandle* h) {
    ASSERT_EQ(dbFlushFile(h), 0);
    EXPECT_FILES_SOUND({path_});
    idf::Header header(h->header.get());
    EXPECT_EQ(header.record_count(), model_.size());
    for (std::size_t k = 0; k < header.key_count(); ++k)
      EXPECT_EQ(WalkKey(h, k), model_.Expected(header, k)) << "key " << k;
  }

  std::string path_;
  TableModel model_;
};

// A record of `length` bytes with `text` at `offset` (zero elsewhere).
inline Record TextRecord(std::size_t length,
                         std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  Record r(length, 0);
  for (const auto& [offset, text] : parts) std::memcpy(r.data() + offset, text.data(), text.size());
  return r;
}

inline std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace velor::engine::testing
