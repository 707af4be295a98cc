// Item moves inside leaf and internal pages (layouts in idf_format.h) for the
// update code: insert and remove at an index, and the splits, borrows and
// merges of whole runs of items. They only move bytes: the caller has read
// the pages through the checked views (idf_pages.h) and keeps every count
// within the key's capacities.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "idf_format.h"

namespace velor::engine::node {

// Key bytes, zero beyond the key length.
using KeyBytes = std::array<std::uint8_t, idf::kMaxKeyLength>;

// The sizes of one key's pages.
struct Shape {
  std::uint16_t key_length;
  std::uint16_t leaf_item;  // key length + leaf pointer size
  std::uint16_t leaf_capacity;
  std::uint16_t leaf_half;
  std::uint16_t internal_capacity;
  std::uint16_t internal_half;

  static Shape Of(idf::KeyDesc key);
};

inline std::uint16_t Count(const std::uint8_t* page) {
  return idf::Get16(page);
}
inline void SetCount(std::uint8_t* page, std::uint16_t n) {
  idf::Put16(page, n);
}

// Leaf pages: u16 count, then items of leaf_item bytes.
inline std::uint8_t* LeafItem(std::uint8_t* page, const Shape& s, std::size_t i) {
  return page + 2 + std::size_t{s.leaf_item} * i;
}
// Inserts `item` at index i (0..count). requires: count < leaf capacity.
void LeafInsert(std::uint8_t* page, const Shape& s, std::uint16_t i, const std::uint8_t* item);
// Removes item i (< count).
void LeafRemove(std::uint8_t* page, const Shape& s, std::uint16_t i);

// Internal pages: u16 child count n, u16 child 0, then n - 1 items of the
// key and its u16 child.
inline std::uint8_t* InternalKey(std::uint8_t* page, const Shape& s, std::size_t i) {
  return page + 4 + std::size_t{s.key_length + 2u} * (i - 1);
}
std::uint16_t InternalChild(const std::uint8_t* page, const Shape& s, std::size_t i);
void SetInternalChild(std::uint8_t* page, const Shape& s, std::size_t i, std::uint16_t child);
// Inserts (key, child) as item c (1..count). requires: count < capacity.
void InternalInsert(std::uint8_t* page, const Shape& s, std::uint16_t c, const std::uint8_t* key,
                    std::uint16_t child);
// Removes child k with its key: for k > 0 item k; for k = 0 child 0 and
// key 1 (child 1 becomes child 0). requires: count >= 2.
void InternalRemove(std::uint8_t* page, const Shape& s, std::uint16_t k);

// A leaf's items, decoded for runs of moves.
struct LeafRun {
  std::vector<std::uint8_t> bytes;  // items back to back
  std::size_t count = 0;
};
void AppendLeaf(LeafRun& run, const std::uint8_t* page, const Shape& s);
// Writes items [from, from + n) of `run` as the whole content of `page`.
void StoreLeaf(std::uint8_t* page, const Shape& s, const LeafRun& run, std::size_t from,
               std::size_t n);

// An internal page's entries, decoded: children[i] with keys[i] (keys[0]
// unused, the first key of the run's subtree when known).
struct InternalRun {
  std::vector<std::uint16_t> children;
  std::vector<KeyBytes> keys;
};
void AppendInternal(InternalRun& run, const std::uint8_t* page, const Shape& s);
// Appends a separator and the entries of `page` after it (the separator
// becomes the key of the page's child 0).
void AppendInternalAfter(InternalRun& run, const std::uint8_t* separator, const std::uint8_t* page,
                         const Shape& s);
// Writes entries [from, from + n) of `run` as the whole content of `page`
// (entry `from` becomes child 0, its key dropped).
void StoreInternal(std::uint8_t* page, const Shape& s, const InternalRun& run, std::size_t from,
                   std::size_t n);

}  // namespace velor::engine::node
