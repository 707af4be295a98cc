/*
 * Turns short descriptions of records, keys and trees into the bytes of a record file and its
 * index file. Dtf0 and Dtf2 append records to a buffer and hand back Positions, which Pointer
 * packs into leaf items. Idf collects pages by number in a map, keeps chain items apart from them,
 * and joins both with the header in Build, which therefore comes last. UseSetPages must run before
 * Chain, and Chain before the Tree call that stores its pointers. Multi-byte numbers are laid low
 * byte first.
 */
#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fixture {

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Pad(const std::string& s, size_t n, char fill) {
  Bytes b(n, static_cast<uint8_t>(fill));
  for (size_t i = 0; i < n && i < s.size(); ++i) b[i] = static_cast<uint8_t>(s[i]);
  return b;
}

Bytes U16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

Bytes I32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

Bytes F32(float v) {
  // memcpy takes the exact bit pattern, the sign of zero and NaN included.
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return I32(static_cast<int32_t>(u));
}

Bytes F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Bytes b = I32(static_cast<int32_t>(u & 0xFFFFFFFF));
  Bytes hi = I32(static_cast<int32_t>(u >> 32));
  b.insert(b.end(), hi.begin(), hi.end());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// at() throws std::out_of_range when the field would run past the buffer. Put32, Get16 and Get32
// have the same check.
void Put16(Bytes& b, size_t off, uint16_t v) {
  b.at(off) = static_cast<uint8_t>(v);
  b.at(off + 1) = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t off, uint32_t v) {
  Put16(b, off, static_cast<uint16_t>(v));
  Put16(b, off + 2, static_cast<uint16_t>(v >> 16));
}

uint16_t Get16(const Bytes& b, size_t off) {
  return static_cast<uint16_t>(b.at(off) | (b.at(off + 1) << 8));
}

uint32_t Get32(const Bytes& b, size_t off) {
  // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more would
  // reach the sign bit.
  return Get16(b, off) | (static_cast<uint32_t>(Get16(b, off + 2)) << 16);
}

Bytes SpanishTable() {
  Bytes t(256);
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 'A');
  const std::pair<char, std::vector<int>> folds[] = {
      {'A', {131, 132, 133, 142, 160}}, {'E', {130, 136, 137, 138, 144}},
      {'I', {139, 140, 141, 161}},      {'O', {147, 148, 149, 153, 162}},
      {'U', {129, 150, 151, 154, 163}}, {'N', {164, 165}},
  };
  // Runs over the identity table, so bytes not named here still map to themselves. 160 becomes 'A'
  // and 164 becomes 'N'.
  for (const auto& [to, from] : folds)
    for (int f : from) t[f] = static_cast<uint8_t>(to);
  return t;
}

// Works on n - 1 so that a length that exactly fills a slot stays in its class: 32 gives 31 / 16 =
// 1, while 33 gives 2. Each range carries on the numbering of the one before: 1025 gives 1024 / 32
// + 32 = 64. n must be at least 1, which Add ensures by adding 8.
int Dtf0::Class(uint32_t n) {
  uint32_t b = n - 1;
  if (b <= 1023) return static_cast<int>(b / 16);
  if (b <= 2047) return static_cast<int>(b / 32 + 32);
  if (b <= 4095) return static_cast<int>(b / 64 + 64);
  if (b <= 8191) return static_cast<int>(b / 128 + 96);
  if (b <= 16383) return static_cast<int>(b / 256 + 128);
  if (b <= 32767) return static_cast<int>((b - 16384) / 512 + 192);
  return static_cast<int>((b - 32768) / 1024 + 224);
}

// The inverse of Class: the largest n that a class holds, so 32 for class 1, 1024 for class 63 and
// 1056 for class 64. The ranges must change together with those in Class, or Add would reserve the
// wrong room.
uint32_t Dtf0::SlotSize(int c) {
  if (c <= 63) return (c + 1) * 16u;
  if (c <= 95) return (c - 63) * 32u + 1024;
  if (c <= 127) return (c - 95) * 64u + 2048;
  if (c <= 159) return (c - 127) * 128u + 4096;
  if (c <= 191) return (c - 159) * 256u + 8192;
  if (c <= 223) return (c - 191) * 512u + 16384;
  return (c - 223) * 1024u + 32768;
}

// A slot is an 8-byte header (link, data length, class, status), the data, and zeros up to the
// class size. Ten data bytes need 18, so they get class 1 and 32 bytes. The Position points at the
// data, 8 past the start of the slot.
Position Dtf0::Add(const Bytes& data, char status) {
  int c = Class(static_cast<uint32_t>(data.size()) + 8);
  size_t at = b_.size();
  b_.resize(at + SlotSize(c), 0);
  Put32(b_, at, 0);
  Put16(b_, at + 4, static_cast<uint16_t>(data.size()));
  b_[at + 6] = static_cast<uint8_t>(c);
  b_[at + 7] = static_cast<uint8_t>(status);
  std::memcpy(b_.data() + at + 8, data.data(), data.size());
  return {static_cast<uint32_t>(at + 8), static_cast<uint16_t>(data.size())};
}

Position Dtf0::Live(const Bytes& data) {
  return Add(data, 'A');
}
Position Dtf0::Deleted(const Bytes& data) {
  return Add(data, 'D');
}

void Dtf0::FreeList(const std::vector<Position>& slots) {
  if (slots.empty()) return;
  // Only the first slot's class is read, so the slots must all share it. Links and the table entry
  // hold slot starts, hence the - 8, and a link of 0 ends the list.
  int c = b_[slots[0].offset - 8 + 6];
  Put32(b_, static_cast<size_t>(c) * 4, slots[0].offset - 8);
  for (size_t i = 0; i < slots.size(); ++i)
    Put32(b_, slots[i].offset - 8, i + 1 < slots.size() ? slots[i + 1].offset - 8 : 0);
}

Position Dtf2::Add(const Bytes& data) {
  Bytes len = U16(static_cast<uint16_t>(data.size()));
  b_.insert(b_.end(), len.begin(), len.end());
  // Taken after the length prefix goes in, so the first record's offset is 2, not 0.
  Position p{static_cast<uint32_t>(b_.size()), static_cast<uint16_t>(data.size())};
  b_.insert(b_.end(), data.begin(), data.end());
  return p;
}

Bytes Pointer(Position p) {
  Bytes b = I32(static_cast<int32_t>(p.offset));
  Bytes l = U16(p.length);
  b.insert(b.end(), l.begin(), l.end());
  return b;
}

Idf::Idf(int page_size, std::vector<KeySpec> keys, std::string data_name, int data_type,
         uint16_t record_length)
    : page_size_(page_size),
      keys_(std::move(keys)),
      data_name_(std::move(data_name)),
      data_type_(data_type),
      record_length_(record_length),
      trees_(keys_.size()) {
  // Without a given record length, the furthest end of any key part stands in for it.
  if (record_length_ == 0) {
    for (const KeySpec& k : keys_)
      for (const Part& p : k.parts)
        record_length_ = std::max<uint16_t>(record_length_, p.offset + p.length);
  }
}

int Idf::key_length(int key) const {
  int n = 0;
  for (const Part& p : keys_[key].parts) n += p.length;
  return n;
}

static int Odd(int n) {
  return n % 2 ? n : n - 1;
}

// Two bytes go to the item count. A 96-byte key with a 6-byte pointer on a 1024-byte page gives
// 1022 / 102 = 10, which Odd lowers to 9.
int Idf::leaf_capacity(int key) const {
  int item = key_length(key) + ((keys_[key].flags & 1) ? 4 : 6);
  return Odd((page_size_ - 2) / item);
}

int Idf::internal_capacity(int key) const {
  return Odd((page_size_ - 4) / (key_length(key) + 2));
}

// Creates a page as zeros on first use and returns the same bytes afterwards. Every page goes
// through here, so the map's last key tells Build how long the file is.
Bytes& Idf::PageBytes(uint16_t page) {
  Bytes& p = pages_[page];
  if (p.empty()) p.assign(static_cast<size_t>(page_size_), 0);
  return p;
}

void Idf::Leaf(uint16_t page, const std::vector<LeafItem>& items) {
  Bytes& p = PageBytes(page);
  Put16(p, 0, static_cast<uint16_t>(items.size()));
  size_t at = 2;
  // Items are packed without gaps, so keys must have the key's full length and the items together
  // must fit the page.
  for (const LeafItem& it : items) {
    std::memcpy(p.data() + at, it.key.data(), it.key.size());
    at += it.key.size();
    std::memcpy(p.data() + at, it.pointer.data(), it.pointer.size());
    at += it.pointer.size();
  }
}

void Idf::Internal(uint16_t page, uint16_t child0,
                   const std::vector<std::pair<Bytes, uint16_t>>& items) {
  Bytes& p = PageBytes(page);
  // The count is of children, one more than the separators, because child0 has no key.
  Put16(p, 0, static_cast<uint16_t>(items.size() + 1));
  Put16(p, 2, child0);
  size_t at = 4;
  for (const auto& [key, child] : items) {
    std::memcpy(p.data() + at, key.data(), key.size());
    at += key.size();
    Put16(p, at, child);
    at += 2;
  }
}

void Idf::FreePage(uint16_t page, uint16_t next) {
  Put16(PageBytes(page), 0, next);
}

void Idf::SetTree(int key, uint16_t root, int height, uint32_t entries) {
  trees_[key] = {root, height, entries};
}

void Idf::UseSetPages(const std::vector<uint16_t>& pages) {
  set_pages_ = pages;
  // The empty entry matters even for a page no chain reaches: Build looks up each set page with
  // at().
  for (uint16_t p : pages) PageBytes(p), chain_items_[p];
}

Bytes Idf::Chain(const std::vector<Position>& records) {
  // An item costs 14 bytes and one bitmap bit, 113 bits; 39 is the 32 bits of the page's two
  // leading fields plus 7 for rounding the bitmap up to a byte. 2048-byte pages hold 16345 / 113 =
  // 144 items.
  int per_page = (page_size_ * 8 - 39) / 113;
  std::vector<std::pair<uint16_t, int>> slots;
  for (size_t i = 0; i < records.size(); ++i) {
    // The cursor carries on from the previous chain, and a new page is taken only when another
    // item needs it, so a chain may span pages.
    if (next_item_ == per_page) ++next_set_, next_item_ = 0;
    if (next_set_ >= set_pages_.size()) throw std::runtime_error("fixture: out of set pages");
    slots.push_back({set_pages_[next_set_], next_item_++});
  }
  // Linking waits until all places are known, since the first item's previous link names the last.
  // The modulo closes the ring, and a chain of one links to itself. There must be at least one
  // record, as slots[0] is returned.
  for (size_t i = 0; i < slots.size(); ++i) {
    auto prev = slots[(i + slots.size() - 1) % slots.size()];
    auto next = slots[(i + 1) % slots.size()];
    chain_items_[slots[i].first][slots[i].second] =
        ChainItem{prev.first, static_cast<uint16_t>(prev.second), next.first,
                  static_cast<uint16_t>(next.second), records[i]};
  }
  return Cat({U16(slots[0].first), U16(static_cast<uint16_t>(slots[0].second))});
}

uint16_t Idf::Tree(int key, const std::vector<LeafItem>& items, int per_leaf, int fanout,
                   uint16_t first_page) {
  struct Node {
    uint16_t page;
    Bytes first;
  };
  // Groups of `size`, the last taking the rest so that no group is small.
  auto groups = [](size_t n, int size) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t i = 0;
    // Runs once even for n = 0, giving a single empty leaf. With n = 9 and size 4 the groups are
    // 0..4 and 4..9: a last group can reach 2 * size - 1, which must still fit the page. size must
    // be positive.
    do {
      size_t end = std::min(n, i + static_cast<size_t>(size));
      if (n - end < static_cast<size_t>(size)) end = n;
      out.push_back({i, end});
      i = end;
    } while (i < n);
    return out;
  };
  uint16_t page = first_page;
  std::vector<Node> level;
  for (auto [i, end] : groups(items.size(), per_leaf)) {
    std::vector<LeafItem> chunk(items.begin() + static_cast<long>(i),
                                items.begin() + static_cast<long>(end));
    Leaf(page, chunk);
    level.push_back({page++, chunk.empty() ? Bytes() : chunk.front().key});
  }
  int height = 1;
  // Runs at least once, so even a single leaf gets a root above it and the height is never below
  // 2. With several leaves fanout must be at least 2, or the levels would not shrink.
  do {
    std::vector<Node> up;
    for (auto [i, end] : groups(level.size(), fanout)) {
      std::vector<std::pair<Bytes, uint16_t>> seps;
      for (size_t j = i + 1; j < end; ++j) seps.push_back({level[j].first, level[j].page});
      Internal(page, level[i].page, seps);
      // Passes up the first key of the leftmost leaf below, which the next level uses as its
      // separator.
      up.push_back({page++, level[i].first});
    }
    level = std::move(up);
    ++height;
  } while (level.size() > 1);
  SetTree(key, level[0].page, height, static_cast<uint32_t>(items.size()));
  return page;
}

Bytes Idf::Build() const {
  uint16_t count = 1;
  if (!pages_.empty()) count = static_cast<uint16_t>(pages_.rbegin()->first + 1);
  Bytes b(static_cast<size_t>(count) * page_size_, 0);
  const char sig[] = "QZL260491051195";
  std::memcpy(b.data(), sig, 16);
  // At most 20 bytes are copied, so byte 38 stays 0 and ends the name.
  std::memcpy(b.data() + 18, data_name_.data(), std::min<size_t>(data_name_.size(), 20));
  bool collated = false;
  for (size_t k = 0; k < keys_.size(); ++k) {
    // Eight 66-byte descriptors end at 41 + 528 = 569, where the key count sits, so there is room
    // for no more than eight keys.
    size_t d = 41 + 66 * k;
    const KeySpec& ks = keys_[k];
    for (size_t p = 0; p < ks.parts.size(); ++p) {
      Put16(b, d + 5 * p, ks.parts[p].offset);
      b[d + 5 * p + 2] = ks.parts[p].length;
      Put16(b, d + 5 * p + 3, ks.parts[p].type);
    }
    bool chained = ks.flags & 1;
    collated |= (ks.flags & 2) != 0;
    int kl = key_length(static_cast<int>(k));
    int ptr = chained ? 4 : 6;
    b[d + 40] = static_cast<uint8_t>(ks.parts.size());
    b[d + 41] = static_cast<uint8_t>(kl);
    b[d + 42] = ks.flags;
    b[d + 43] = chained ? 1 : 0;
    Put32(b, d + 44, trees_[k].entries);
    b[d + 48] = static_cast<uint8_t>(ptr);
    b[d + 49] = static_cast<uint8_t>(kl + 2);
    b[d + 50] = static_cast<uint8_t>(kl + ptr);
    b[d + 51] = static_cast<uint8_t>(trees_[k].height);
    Put16(b, d + 52, trees_[k].root);
    int icap = internal_capacity(static_cast<int>(k)), lcap = leaf_capacity(static_cast<int>(k));
    Put16(b, d + 54, static_cast<uint16_t>(icap / 2 + 1));
    Put16(b, d + 56, static_cast<uint16_t>(icap));
    Put16(b, d + 58, static_cast<uint16_t>(lcap / 2 + 1));
    Put16(b, d + 60, static_cast<uint16_t>(lcap));
    if (chained) {
      int per_page = (page_size_ * 8 - 39) / 113;
      Put16(b, d + 62, static_cast<uint16_t>((per_page - 1) / 8 + 5));
      Put16(b, d + 64, static_cast<uint16_t>(per_page));
    }
  }
  b[569] = static_cast<uint8_t>(keys_.size());
  if (collated) {
    Bytes t = SpanishTable();
    std::memcpy(b.data() + 570, t.data(), 256);
  }
  Put16(b, 826, record_length_);
  Put32(b, 828, record_count_);
  Put16(b, 832, static_cast<uint16_t>(page_size_));
  b[834] = page_size_ == 1024 ? 10 : page_size_ == 2048 ? 11 : 12;
  Put16(b, 837, free_head_);
  Put16(b, 839, free_count_);
  Put16(b, 841, count);
  Put16(b, 843, static_cast<uint16_t>(data_type_));
  for (const auto& [n, p] : pages_)
    std::memcpy(b.data() + static_cast<size_t>(n) * page_size_, p.data(), p.size());

  // Set pages: bitmap, items, free counts and the set list.
  int per_page = (page_size_ * 8 - 39) / 113;
  int first = (per_page - 1) / 8 + 5;
  uint16_t head = 0;
  uint16_t prev_on_list = 0;
  // Runs after the page copy, which would otherwise put zeros over these bytes. Full pages are
  // left off the list with a next link of 0. prev_on_list can use 0 for "none yet" because page 0
  // is the header.
  for (uint16_t sp : set_pages_) {
    size_t base = static_cast<size_t>(sp) * page_size_;
    const auto& items = chain_items_.at(sp);
    for (const auto& [i, it] : items) {
      b[base + 4 + i / 8] |= static_cast<uint8_t>(1 << (i % 8));
      size_t at = base + first + 14 * static_cast<size_t>(i);
      Put16(b, at, it.prev_page);
      Put16(b, at + 2, it.prev_item);
      Put16(b, at + 4, it.next_page);
      Put16(b, at + 6, it.next_item);
      Put32(b, at + 8, it.record.offset);
      Put16(b, at + 12, it.record.length);
    }
    uint16_t free_items = static_cast<uint16_t>(per_page - static_cast<int>(items.size()));
    Put16(b, base + 2, free_items);
    Put16(b, base, 0);
    if (free_items > 0) {
      if (prev_on_list == 0)
        head = sp;
      else
        Put16(b, static_cast<size_t>(prev_on_list) * page_size_, sp);
      prev_on_list = sp;
    }
  }
  Put16(b, 835, head);
  return b;
}

}  // namespace fixture
