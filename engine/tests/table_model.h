// An ordered model of a table's live records, built on the engine's own
// comparator, and the walk that lists what a key really reaches. Shared by the
// write tests and the update fuzz target, so it carries no test framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "handle.h"
#include "idf_format.h"
#include "key_compare.h"
#include "tree_search.h"

namespace velor::engine::testing {

using Record = std::vector<std::uint8_t>;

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

}  // namespace velor::engine::testing
