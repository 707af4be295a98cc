// Fixtures of the search and read tests: a table whose keys cover the kinds
// a search meets (a plain 96-byte text key, a chained collated text key, a
// signed number, a chained date), loaded by the bulk loader, and an ordered
// model of every key built on the engine's comparator.
//
// Record layout (202 bytes): [0,96) unique text "K<id>"; [96,192) group text
// "G<group>" or "g<group>" (one chain under the collation); [192,196) i32
// (id - n/2) * 1000; [196,202) date YYMMDD shared by ids 2j and 2j+1
// (chained).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bulk_loader.h"
#include "codes.h"
#include "filecheck/testing.h"
#include "handle.h"
#include "idf_support.h"
#include "key_compare.h"
#include "tree_search.h"

namespace velor::engine::testing {

inline constexpr std::uint16_t kRecordLength = 202;

enum KeyIndex : std::size_t { kUnique = 0, kGroup = 1, kNumber = 2, kDate = 3 };

inline DbFileSpec TableSpec(std::uint16_t page_size = 1024) {
  return MakeSpec(kRecordLength, page_size,
                  {{0, {{0, 96, 0}}}, {3, {{96, 96, 0}}}, {0, {{192, 4, 2}}}, {1, {{196, 6, 5}}}},
                  "spanish");
}

// Record `id` of a table of `n`; group values get chains of 1, 2 and 3
// records in turn.
inline Record TableRecord(int id, int n) {
  Record r(kRecordLength, 0);
  char text[16];
  std::snprintf(text, sizeof text, "K%05d", id);
  std::memcpy(r.data(), text, std::strlen(text));
  // Groups: ids 0 | 1 2 | 3 4 5 | 6 | 7 8 | ...: 6 ids per 3 groups.
  const int cycle = id / 6, within = id % 6;
  const int group = cycle * 3 + (within == 0 ? 0 : within < 3 ? 1 : 2);
  std::snprintf(text, sizeof text, "%c%05d", id % 2 ? 'g' : 'G', group);
  std::memcpy(r.data() + 96, text, std::strlen(text));
  idf::Put32(r.data() + 192, static_cast<std::uint32_t>((id - n / 2) * 1000));
  const int pair = id / 2;
  std::snprintf(text, sizeof text, "%02d%02d%02d", (pair * 7) % 100, 1 + pair % 12, 1 + pair % 28);
  std::memcpy(r.data() + 196, text, 6);
  return r;
}

// Records in an order that is not the key order, so that chains are not in
// file order of their values.
inline std::vector<Record> TableRecords(int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) records.push_back(TableRecord((i * 37) % n, n));
  return records;
}

// One key of the loaded table, in order: each value with the data offsets of
// its records in insertion order.
struct ModelEntry {
  KeyBuffer key;
  std::vector<std::uint32_t> offsets;
};
struct KeyModel {
  KeyLayout layout;
  std::vector<ModelEntry> entries;
  // Every record in key order (chains in insertion order).
  std::vector<std::uint32_t> Walk() const {
    std::vector<std::uint32_t> all;
    for (const ModelEntry& e : entries) all.insert(all.end(), e.offsets.begin(), e.offsets.end());
    return all;
  }
};

// The model of key `k`; `header` is the loaded file's header (for the
// layout and the collation table, which must outlive the model).
inline KeyModel BuildModel(const idf::Header& header, std::size_t k,
                           const std::vector<Record>& records,
                           const std::vector<DtfPosition>& positions) {
  KeyModel m;
  m.layout = KeyLayout::From(header, k);
  std::vector<std::pair<KeyBuffer, std::uint32_t>> keyed;
  for (std::size_t i = 0; i < records.size(); ++i) {
    KeyBuffer b;
    BuildKeyBytes(m.layout, records[i], b);
    keyed.emplace_back(b, +positions[i].offset);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return CompareFull(m.layout, a.first.data(), b.first.data()) < 0;
  });
  for (const auto& [key, offset] : keyed) {
    if (m.entries.empty() || CompareFull(m.layout, m.entries.back().key.data(), key.data()) != 0)
      m.entries.push_back({key, {}});
    m.entries.back().offsets.push_back(offset);
  }
  return m;
}

class SearchTest : public IdfTest {
 protected:
  // Loads a table of `n` records as `name` and opens it read-only.
  DbHandle* LoadTable(int n, const std::string& name = "t.idf", const LoadOptions& options = {},
                      std::uint16_t page_size = 1024) {
    records_ = TableRecords(n);
    loaded_ = BulkLoad(env_, Path(name), TableSpec(page_size), records_, options);
    EXPECT_FILES_SOUND({loaded_.index_path});
    DbHandle* h = Open(loaded_.index_path);
    EXPECT_NE(h, nullptr);
    return h;
  }
  KeyModel Model(DbHandle* h, std::size_t k) const {
    return BuildModel(idf::Header(h->header.get()), k, records_, loaded_.positions);
  }

  std::vector<Record> records_;
  Loaded loaded_;
};

}  // namespace velor::engine::testing
