#include "tariff/pcodelist.h"

#include <algorithm>

#include "foundation/exceptions.h"

namespace velor::tariff {

namespace {

constexpr int kDefaultCapacity = 64;
// Below this many items a comparison sort beats the radix passes.
constexpr std::size_t kRadixThreshold = 512;

// LSD radix sort of 24-bit values, one byte a pass.
void RadixSort(std::vector<std::uint32_t>& v, std::vector<std::uint32_t>& tmp) {
  tmp.resize(v.size());
  for (int shift = 0; shift < 24; shift += 8) {
    std::size_t count[257] = {};
    for (std::uint32_t x : v) ++count[((x >> shift) & 0xFF) + 1];
    for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
    for (std::uint32_t x : v) tmp[count[(x >> shift) & 0xFF]++] = x;
    v.swap(tmp);
  }
}

}  // namespace

TPCodeList::TPCodeList(int capacity, int postingSize) : posting_size_(postingSize == 2 ? 2 : 3) {
  items_.reserve(static_cast<std::size_t>(capacity > 0 ? capacity : kDefaultCapacity));
}

std::uint32_t TPCodeList::Pack(const std::uint8_t* b, int size) {
  return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) |
         (size == 3 ? std::uint32_t{b[2]} : 0u);
}

void TPCodeList::Clear() {
  items_.clear();
  current_ = -1;
}

void TPCodeList::Get(int index, PostingItem& item) {
  if (index < 0 || index >= Count())
    throw foundation::Exception("TPCodeList.Get: Index out of bounds");
  current_ = index;
  item = Unpack(items_[static_cast<std::size_t>(index)]);
}

void TPCodeList::Push(const PostingItem& item) {
  items_.push_back(Pack(item.data(), 3));
}

void TPCodeList::AddRecord(const std::uint8_t* record, int length, int chapter) {
  const int n = (length - kWordRecordHead) / posting_size_;
  if (n <= 0 || !record) return;
  const std::uint8_t* p = record + kWordRecordHead;
  if (chapter != 0 && ChapterOfPacked(Pack(p, posting_size_)) != chapter) return;
  // push_back grows geometrically: a word of many records (one a chapter)
  // appends record after record, mostly of a posting or two, and an exact
  // reserve would copy the whole list for each.
  if (posting_size_ == 3) {
    for (int i = 0; i < n; ++i, p += 3) items_.push_back(Pack(p, 3));
  } else {
    for (int i = 0; i < n; ++i, p += 2) items_.push_back(Pack(p, 2));
  }
}

void TPCodeList::Sort() {
  if (std::is_sorted(items_.begin(), items_.end())) return;
  if (items_.size() < kRadixThreshold)
    std::sort(items_.begin(), items_.end());
  else
    RadixSort(items_, scratch_);
}

void TPCodeList::Dedupe() {
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

template <typename Merge>
int TPCodeList::Combine(const TPCodeList& other, Merge merge) {
  scratch_.clear();
  scratch_.reserve(items_.size() + other.items_.size());
  merge(items_.begin(), items_.end(), other.items_.begin(), other.items_.end(),
        std::back_inserter(scratch_));
  items_.swap(scratch_);
  Dedupe();
  return Count();
}

int TPCodeList::Intersect(const TPCodeList& other) {
  return Combine(other, [](auto... args) { return std::set_intersection(args...); });
}

int TPCodeList::Union(const TPCodeList& other) {
  return Combine(other, [](auto... args) { return std::set_union(args...); });
}

int TPCodeList::Difference(const TPCodeList& other) {
  return Combine(other, [](auto... args) { return std::set_difference(args...); });
}

void TPCodeList::FilterChapter(int chapter) {
  std::erase_if(items_, [&](std::uint32_t v) { return ChapterOfPacked(v) != chapter; });
}

int TPCodeList::RunEnd(int index) const {
  // Chapter and heading are the packed value's top bits: 7 + 7 of a REF,
  // the first two bytes of a notes posting.
  const int shift = posting_size_ == 2 ? 8 : 10;
  const std::uint32_t run = items_[static_cast<std::size_t>(index)] >> shift;
  std::size_t end = static_cast<std::size_t>(index) + 1;
  while (end < items_.size() && items_[end] >> shift == run) ++end;
  return static_cast<int>(end);
}

int TPCodeList::ChapterOfPacked(std::uint32_t v) const {
  const int b0 = static_cast<int>((v >> 16) & 0xFF);
  return posting_size_ == 2 ? b0 : b0 >> 1;
}

}  // namespace velor::tariff
