// Fixtures of the write tests: tables made and opened for writing, the
// record positions every key reaches in its order, and an ordered model of
// the live records built on the engine's comparator.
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
#include "tree_search.h"

namespace velor::engine::testing {

using Record = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kExclusive = DB_ACCESS_EXCLUSIVE | DB_ACCESS_READWRITE;  // 9
inline constexpr std::uint32_t kShared = DB_ACCESS_SHARED | DB_ACCESS_READWRITE;        // 10

// Every record position key `k` reaches, in key order (chains in order).
inline std::vector<std::uint32_t> WalkKey(DbHandle* h, std::size_t k) {
  std::vector<std::uint32_t> out;
  DbCursor c{};
  const KeyBuffer none{};
  const SearchKey s{&none, 0};
  if (SearchTree(h, c, k, kModeFirst, s) != 0) return out;
  do out.push_back(c.current.offset);
  while (MoveCursor(h, c, k, kModeNext, s) == 0 && out.size() < 1000000);
  return out;
}

// The live records of a table, by data offset, as the tests wrote them.
class TableModel {
 public:
  void Add(std::uint32_t offset, const Record& record) {
    records_[offset] = record;
    order_.push_back(offset);
  }
  // New bytes for a record that keeps its place (an in-place rewrite).
  void Replace(std::uint32_t offset, const Record& record) { records_.at(offset) = record; }
  void Remove(std::uint32_t offset) {
    records_.erase(offset);
    order_.erase(std::find(order_.begin(), order_.end(), offset));
  }
  std::size_t size() const { return records_.size(); }
  const std::map<std::uint32_t, Record>& records() const { return records_; }
  // The offsets in the order of key `k` of `header`: by the engine's
  // comparator, equal keys in insertion order.
  std::vector<std::uint32_t> Expected(const idf::Header& header, std::size_t k) const {
    const KeyLayout layout = KeyLayout::From(header, k);
    std::vector<std::pair<KeyBuffer, std::uint32_t>> keyed;
    for (std::uint32_t offset : order_) {
      KeyBuffer b;
      BuildKeyBytes(layout, records_.at(offset), b);
      keyed.emplace_back(b, offset);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
      return CompareFull(layout, a.first.data(), b.first.data()) < 0;
    });
    std::vector<std::uint32_t> out;
    for (const auto& e : keyed) out.push_back(e.second);
    return out;
  }

 private:
  std::map<std::uint32_t, Record> records_;
  std::vector<std::uint32_t> order_;  // insertion order
};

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
