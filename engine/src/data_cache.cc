/*
 * Keeps file blocks in a fixed array of entries that three structures refer to by index: an
 * open-addressing table from key to entry, a doubly linked recency list, and a stack of free
 * entries. An entry in use is both in the table and on the list; a free one is on the stack with
 * kNoKey. Take puts an entry into use, evicting the list's tail when none is free, and Release
 * gives it back. SetCapacity rebuilds everything, so older block pointers are void.
 */
#include "data_cache.h"

#include <algorithm>
#include <new>

namespace velor::engine {

DataCache::DataCache(std::size_t bytes) {
  SetCapacity(bytes);
}

void DataCache::SetCapacity(std::size_t bytes) {
  const std::size_t n = bytes / kDataBlockSize;
  head_ = tail_ = -1;
  memory_.reset();
  entries_.assign(n, Entry{});
  free_.clear();
  free_.reserve(n);
  // Pushed from high to low, so that Take, popping from the back, hands out entry 0 first.
  for (std::size_t i = n; i > 0; --i) free_.push_back(static_cast<int>(i - 1));
  std::size_t cells = 1;
  int bits = 0;
  // Two cells or more per entry leave empty cells in the table, and these end the probe loops. For
  // 256 KiB, n is 64, cells 128, bits 7 and shift_ 57, so Home yields 0 to 127.
  while (cells < 2 * n) {
    cells <<= 1;
    ++bits;
  }
  cells_.assign(n == 0 ? 0 : cells, Cell{});
  misses_.assign(n == 0 ? 0 : cells / 2, kNoKey);
  shift_ = 64 - bits;
}

bool DataCache::SecondTouch(int slot, std::uint32_t number) {
  if (misses_.empty()) return false;
  const std::uint64_t key = Key(slot, number);
  // misses_ has half as many cells as the index, so the low bit of the home is dropped: home 101
  // uses cell 50.
  std::uint64_t& cell = misses_[Home(key) >> 1];
  if (cell == key) {
    cell = kNoKey;
    return true;
  }
  cell = key;
  return false;
}

std::size_t DataCache::Home(std::uint64_t key) const {
  // Fibonacci hashing: the top bits of the product.
  return shift_ >= 64 ? 0 : static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

int DataCache::Lookup(std::uint64_t key) const {
  if (cells_.empty()) return -1;
  const std::size_t mask = cells_.size() - 1;
  for (std::size_t i = Home(key);; i = (i + 1) & mask) {
    const Cell& c = cells_[i];
    if (c.key == key) return c.entry;
    if (c.key == kNoKey) return -1;
  }
}

// Requires a key that is not in the table, since no duplicate is looked for.
void DataCache::Insert(std::uint64_t key, int entry) {
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = Home(key);
  while (cells_[i].key != kNoKey) i = (i + 1) & mask;
  cells_[i] = Cell{key, entry};
}

void DataCache::Erase(std::uint64_t key) {
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = Home(key);
  while (cells_[i].key != key) {
    if (cells_[i].key == kNoKey) return;
    i = (i + 1) & mask;
  }
  // Backward shift: pull later cells of the run into the hole unless their
  // home lies cyclically in (hole, cell].
  for (std::size_t j = (i + 1) & mask; cells_[j].key != kNoKey; j = (j + 1) & mask) {
    const std::size_t home = Home(cells_[j].key);
    // With 8 cells, a hole at 6 and a cell at 1: home 7 stays, as its probe never passes the hole;
    // home 6 must move, or Lookup would stop at the hole and miss it.
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    cells_[i] = cells_[j];
    i = j;
  }
  cells_[i] = Cell{};
}

void DataCache::Unlink(int i) {
  Entry& e = entries_[static_cast<std::size_t>(i)];
  if (e.prev >= 0)
    entries_[static_cast<std::size_t>(e.prev)].next = e.next;
  else
    head_ = e.next;
  if (e.next >= 0)
    entries_[static_cast<std::size_t>(e.next)].prev = e.prev;
  else
    tail_ = e.prev;
  e.prev = e.next = -1;
}

void DataCache::PushFront(int i) {
  Entry& e = entries_[static_cast<std::size_t>(i)];
  e.prev = -1;
  e.next = head_;
  if (head_ >= 0) entries_[static_cast<std::size_t>(head_)].prev = i;
  head_ = i;
  if (tail_ < 0) tail_ = i;
}

// Erase finds the cell by e.key, so the key is reset only afterwards.
void DataCache::Release(int i) {
  Entry& e = entries_[static_cast<std::size_t>(i)];
  Unlink(i);
  Erase(e.key);
  e.key = kNoKey;
  e.block.valid = 0;
  e.block.dirty = false;
  free_.push_back(i);
}

DataCache::Block* DataCache::Peek(int slot, std::uint32_t number) {
  const int i = Lookup(Key(slot, number));
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].block;
}

DataCache::Block* DataCache::Find(int slot, std::uint32_t number) {
  const int i = Lookup(Key(slot, number));
  if (i < 0) return nullptr;
  if (head_ != i) {
    Unlink(i);
    PushFront(i);
  }
  return &entries_[static_cast<std::size_t>(i)].block;
}

DataCache::Block* DataCache::Take(int slot, std::uint32_t number) {
  if (entries_.empty()) return nullptr;
  // Done before an entry leaves the free stack, so a failed allocation changes nothing and a later
  // Take tries again.
  if (!memory_) {
    memory_.reset(new (std::nothrow) std::uint8_t[entries_.size() * kDataBlockSize]);
    if (!memory_) return nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      entries_[i].block.data = memory_.get() + i * kDataBlockSize;
  }
  int i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    // The victim's content is lost here, dirty or not; callers ask DirtyVictim first.
    i = tail_;
    Unlink(i);
    Erase(entries_[static_cast<std::size_t>(i)].key);
  }
  Entry& e = entries_[static_cast<std::size_t>(i)];
  e.key = Key(slot, number);
  e.block.valid = 0;
  e.block.dirty = false;
  Insert(e.key, i);
  PushFront(i);
  return &e.block;
}

int DataCache::DirtyVictim() const {
  if (entries_.empty() || !free_.empty() || tail_ < 0) return -1;
  const Entry& e = entries_[static_cast<std::size_t>(tail_)];
  return e.block.dirty ? static_cast<int>(e.key >> 32) : -1;
}

void DataCache::DirtyBlocks(int slot, std::vector<std::uint32_t>& out) const {
  out.clear();
  for (const Entry& e : entries_)
    if (e.key != kNoKey && e.block.dirty && e.key >> 32 == static_cast<std::uint32_t>(slot))
      out.push_back(static_cast<std::uint32_t>(e.key));
  std::sort(out.begin(), out.end());
}

void DataCache::Drop(int slot, std::uint32_t number) {
  const int i = Lookup(Key(slot, number));
  if (i >= 0) Release(i);
}

void DataCache::DropFrom(int slot, std::uint32_t first) {
  // Release never resizes entries_, so dropping while walking by index skips nothing.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t key = entries_[i].key;
    if (key != kNoKey && key >> 32 == static_cast<std::uint32_t>(slot) &&
        static_cast<std::uint32_t>(key) >= first)
      Release(static_cast<int>(i));
  }
}

}  // namespace velor::engine
