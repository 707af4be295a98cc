// TPCodeList: the hits of a word search, plain 3-byte postings in one array.
//
// A description posting is a REF (tariff/codekey.h): its chapter is byte 0
// shifted right by 1, its heading (byte 0 AND 1) * 64 + byte 1 shifted right
// by 2. A notes posting is 2 bytes, chapter and heading, held with a zero
// third byte. Items compare as their 3 bytes, unsigned, in order; equal
// items are equal bytes, so the order of a sort is unique.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/object.h"

namespace velor::tariff {

using PostingItem = std::array<std::uint8_t, 3>;

// The length of a word-index record's word (its key), before the postings.
inline constexpr int kWordRecordHead = 12;

class TPCodeList : public foundation::TObject {
 public:
  VELOR_CLASS(TPCodeList)
  // `capacity` items reserved (64 when not positive); `postingSize` 3 for the
  // description index, 2 for the notes index.
  explicit TPCodeList(int capacity = 64, int postingSize = 3);

  int Count() const { return static_cast<int>(items_.size()); }
  int PostingSize() const { return posting_size_; }
  // The index of the item Get fetched last (-1 before any).
  int Current() const { return current_; }

  void Clear();
  // requires: 0 <= index < Count(), else Exception "TPCodeList.Get: Index
  // out of bounds". The item becomes the current one.
  void Get(int index, PostingItem& item);
  // The item without making it current. requires: as Get (unchecked).
  PostingItem At(int index) const { return Unpack(items_[static_cast<std::size_t>(index)]); }
  void Push(const PostingItem& item);
  // The postings of a word-index record of `length` bytes: none when it holds
  // no whole posting; with a chapter restriction (1..99) only when its first
  // posting lies in that chapter. A part posting at its end is left out.
  void AddRecord(const std::uint8_t* record, int length, int chapter);
  // Ascending byte order; then adjacent equal items removed.
  void Sort();
  void Dedupe();
  // Each on two sorted lists: this list becomes the intersection, union or
  // difference (this less other), sorted and without repeats; returns its
  // count.
  int Intersect(const TPCodeList& other);
  int Union(const TPCodeList& other);
  int Difference(const TPCodeList& other);
  // Keeps the items of `chapter`, in their order.
  void FilterChapter(int chapter);

  // The index past the run of items of one chapter and heading that item
  // `index` begins (at most Count()). requires: 0 <= index < Count().
  int RunEnd(int index) const;

  int ChapterOf(const PostingItem& item) const {
    return posting_size_ == 2 ? item[0] : item[0] >> 1;
  }
  int HeadingOf(const PostingItem& item) const {
    return posting_size_ == 2 ? item[1] : (item[0] & 1) * 64 + (item[1] >> 2);
  }

 private:
  // Items packed big-endian into the low 24 bits, so that integer order is
  // byte order.
  static std::uint32_t Pack(const std::uint8_t* bytes, int size);
  static PostingItem Unpack(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
  }
  int ChapterOfPacked(std::uint32_t v) const;
  // `merge` (a std::set_ algorithm) of both lists into this one, then
  // Dedupe; the new count.
  template <typename Merge>
  int Combine(const TPCodeList& other, Merge merge);

  std::vector<std::uint32_t> items_;    // grows geometrically
  std::vector<std::uint32_t> scratch_;  // the sorts' and merges' second array
  int posting_size_;
  int current_ = -1;
};

}  // namespace velor::tariff
