// The environment's read cache of data-file bytes: fixed 4096-byte blocks of
// the environment's data-file slots, found by (slot, block number), the least
// recently used block taken first when a new one is needed.
//
// The cache only stores what it is given; keeping it equal to the files is
// the slot I/O's job (dtf_io.h), which writes through it. A block holds
// `valid` bytes from its start: fewer than kDataBlockSize only for the block
// that ends its file.
//
// The block memory is one allocation, made when the first block is taken (an
// environment that reads no data file costs none); after that nothing is
// allocated: the index is an open-addressing table sized with the capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velor::engine {

inline constexpr std::size_t kDataBlockSize = 4096;
// Default capacity of an environment's data cache.
inline constexpr std::size_t kDefaultDataCacheBytes = 256 * 1024;

class DataCache {
 public:
  struct Block {
    std::uint8_t* data = nullptr;  // kDataBlockSize bytes
    std::uint32_t valid = 0;       // bytes from the block's start that hold file data
    bool dirty = false;            // newer than the file (a write-back slot's)
  };

  explicit DataCache(std::size_t bytes = kDefaultDataCacheBytes);
  DataCache(const DataCache&) = delete;
  DataCache& operator=(const DataCache&) = delete;

  // Sets the capacity to `bytes` rounded down to whole blocks (0: no
  // caching), dropping every block.
  void SetCapacity(std::size_t bytes);
  std::size_t capacity_blocks() const { return entries_.size(); }
  std::size_t capacity_bytes() const { return entries_.size() * kDataBlockSize; }

  // The block `number` of slot `slot`, made the most recent; nullptr when not
  // held. Valid until the next Take, Drop* or SetCapacity.
  Block* Find(int slot, std::uint32_t number);
  // As Find, leaving the recency order alone.
  Block* Peek(int slot, std::uint32_t number);
  // The slot whose dirty block Take would give up next (-1 when Take would
  // find a free block or a clean one): the caller writes that slot back
  // first.
  int DirtyVictim() const;
  // The numbers of `slot`'s dirty blocks, ascending, into `out`.
  void DirtyBlocks(int slot, std::vector<std::uint32_t>& out) const;

  // A block for (slot, number), most recent, its old content gone (valid 0,
  // clean): a free one or the least recently used. nullptr when the capacity
  // is 0 or its buffer cannot be allocated. requires: (slot, number) is not
  // held.
  Block* Take(int slot, std::uint32_t number);

  // Whether block `number` of `slot` was asked for recently without being
  // taken in: remembers the block in a small table of recent misses (one
  // cell per block of capacity, the newest miss of a cell winning) and says
  // whether it was there already. Blocks are taken in on such a second touch
  // only, so that a walk over far more data than the cache holds reads what
  // it needs and does not churn the cache with whole blocks.
  bool SecondTouch(int slot, std::uint32_t number);

  // Drops one block (nothing when not held), dirty or not: the caller has
  // written what it must keep.
  void Drop(int slot, std::uint32_t number);
  // Drops every block of `slot` numbered `first` or above.
  void DropFrom(int slot, std::uint32_t first);

 private:
  static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
  struct Entry {
    Block block;
    std::uint64_t key = kNoKey;  // kNoKey while free
    int prev = -1;               // towards the most recent
    int next = -1;               // towards the least recent
  };
  struct Cell {
    std::uint64_t key = kNoKey;
    int entry = -1;
  };

  static std::uint64_t Key(int slot, std::uint32_t number) {
    return std::uint64_t(static_cast<std::uint32_t>(slot)) << 32 | number;
  }
  std::size_t Home(std::uint64_t key) const;
  // The entry holding `key`, or -1.
  int Lookup(std::uint64_t key) const;
  void Insert(std::uint64_t key, int entry);
  void Erase(std::uint64_t key);
  void Unlink(int i);
  void PushFront(int i);
  void Release(int i);

  std::vector<Entry> entries_;
  std::unique_ptr<std::uint8_t[]> memory_;  // capacity blocks, once one is taken
  std::vector<Cell> cells_;                 // linear probing, a power of two >= 2 x capacity
  std::vector<std::uint64_t> misses_;       // recent misses, cells_.size() / 2 cells
  int shift_ = 64;                          // 64 - log2(cells_.size())
  std::vector<int> free_;                   // entries not in use
  int head_ = -1;                           // most recent
  int tail_ = -1;                           // least recent
};

}  // namespace velor::engine
