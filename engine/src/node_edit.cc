/*
 * Inserts, removes and repacks items directly in the bytes of leaf and internal pages. Single
 * edits shift the items behind the index and rewrite the count. For work across pages, the Append
 * functions gather entries into a run in memory and the Store functions write a slice of it over a
 * whole page; the run holds copies, so the target may be a page it was gathered from.
 */
#include "node_edit.h"

#include <cstring>

namespace velor::engine::node {

Shape Shape::Of(idf::KeyDesc key) {
  return Shape{key.key_length(), key.leaf_item_size(),    key.leaf_capacity(),
               key.leaf_half(),  key.internal_capacity(), key.internal_half()};
}

void LeafInsert(std::uint8_t* page, const Shape& s, std::uint16_t i, const std::uint8_t* item) {
  const std::uint16_t n = Count(page);
  std::uint8_t* at = LeafItem(page, s, i);
  // The two ranges can overlap, so this has to be memmove. With i equal to n nothing moves and the
  // item lands at the end.
  std::memmove(at + s.leaf_item, at, std::size_t{s.leaf_item} * (n - i));
  std::memcpy(at, item, s.leaf_item);
  SetCount(page, static_cast<std::uint16_t>(n + 1));
}

void LeafRemove(std::uint8_t* page, const Shape& s, std::uint16_t i) {
  const std::uint16_t n = Count(page);
  std::uint8_t* at = LeafItem(page, s, i);
  std::memmove(at, at + s.leaf_item, std::size_t{s.leaf_item} * (n - i - 1));
  // Removing item 1 of 5 moves items 2 to 4 down one place and leaves a stale copy in slot 4,
  // which is zeroed here.
  std::memset(LeafItem(page, s, n - 1u), 0, s.leaf_item);
  SetCount(page, static_cast<std::uint16_t>(n - 1));
}

std::uint16_t InternalChild(const std::uint8_t* page, const Shape& s, std::size_t i) {
  if (i == 0) return idf::Get16(page + 2);
  // With a key length of 10 an item takes 12 bytes, so child 2 sits at 4 + 12 + 10 = byte 26.
  return idf::Get16(page + 4 + std::size_t{s.key_length + 2u} * (i - 1) + s.key_length);
}

void SetInternalChild(std::uint8_t* page, const Shape& s, std::size_t i, std::uint16_t child) {
  if (i == 0)
    idf::Put16(page + 2, child);
  else
    idf::Put16(page + 4 + std::size_t{s.key_length + 2u} * (i - 1) + s.key_length, child);
}

void InternalInsert(std::uint8_t* page, const Shape& s, std::uint16_t c, const std::uint8_t* key,
                    std::uint16_t child) {
  const std::uint16_t n = Count(page);
  const std::size_t item = s.key_length + 2u;
  std::uint8_t* at = InternalKey(page, s, c);
  // n counts children and child 0 has no key, so items run from 1 to n - 1, and n - c of them have
  // to move up.
  std::memmove(at + item, at, item * (n - c));
  std::memcpy(at, key, s.key_length);
  idf::Put16(at + s.key_length, child);
  SetCount(page, static_cast<std::uint16_t>(n + 1));
}

void InternalRemove(std::uint8_t* page, const Shape& s, std::uint16_t k) {
  const std::uint16_t n = Count(page);
  const std::size_t item = s.key_length + 2u;
  // Child 0 has no item of its own. Copying child 1 over it and then removing item 1 drops the old
  // child and key 1 together.
  if (k == 0) {
    SetInternalChild(page, s, 0, InternalChild(page, s, 1));
    k = 1;
  }
  std::uint8_t* at = InternalKey(page, s, k);
  std::memmove(at, at + item, item * (n - 1u - k));
  std::memset(InternalKey(page, s, n - 1u), 0, item);
  SetCount(page, static_cast<std::uint16_t>(n - 1));
}

void AppendLeaf(LeafRun& run, const std::uint8_t* page, const Shape& s) {
  const std::uint16_t n = Count(page);
  const std::uint8_t* first = page + 2;
  run.bytes.insert(run.bytes.end(), first, first + std::size_t{s.leaf_item} * n);
  run.count += n;
}

void StoreLeaf(std::uint8_t* page, const Shape& s, const LeafRun& run, std::size_t from,
               std::size_t n) {
  std::memset(page + 2, 0, std::size_t{s.leaf_item} * s.leaf_capacity);
  std::memcpy(page + 2, run.bytes.data() + from * s.leaf_item, n * s.leaf_item);
  SetCount(page, static_cast<std::uint16_t>(n));
}

namespace {
KeyBytes KeyOf(const std::uint8_t* bytes, std::size_t length) {
  KeyBytes k{};
  std::memcpy(k.data(), bytes, length);
  return k;
}
}  // namespace

void AppendInternal(InternalRun& run, const std::uint8_t* page, const Shape& s) {
  const std::uint16_t n = Count(page);
  auto* p = const_cast<std::uint8_t*>(page);
  run.children.push_back(InternalChild(page, s, 0));
  run.keys.push_back(KeyBytes{});
  for (std::uint16_t i = 1; i < n; ++i) {
    run.children.push_back(InternalChild(page, s, i));
    run.keys.push_back(KeyOf(InternalKey(p, s, i), s.key_length));
  }
}

void AppendInternalAfter(InternalRun& run, const std::uint8_t* separator, const std::uint8_t* page,
                         const Shape& s) {
  // The index that the page's child 0 will get; AppendInternal puts an empty key there, which the
  // separator then replaces.
  const std::size_t first = run.children.size();
  AppendInternal(run, page, s);
  run.keys[first] = KeyOf(separator, s.key_length);
}

void StoreInternal(std::uint8_t* page, const Shape& s, const InternalRun& run, std::size_t from,
                   std::size_t n) {
  // Child 0 takes 2 bytes and every further child one item, so this clears the full capacity and a
  // shorter run leaves no old entries behind.
  std::memset(page + 2, 0, 2 + std::size_t{s.key_length + 2u} * (s.internal_capacity - 1u));
  SetCount(page, static_cast<std::uint16_t>(n));
  SetInternalChild(page, s, 0, run.children[from]);
  for (std::size_t i = 1; i < n; ++i) {
    std::memcpy(InternalKey(page, s, i), run.keys[from + i].data(), s.key_length);
    SetInternalChild(page, s, i, run.children[from + i]);
  }
}

}  // namespace velor::engine::node
