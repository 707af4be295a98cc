#include "dtf_io.h"

#include <algorithm>
#include <cstring>

#include "codes.h"
#include "data_cache.h"
#include "env.h"
#include "fatal.h"
#include "idf_lock.h"

namespace velor::engine {
namespace {

constexpr std::uint64_t kBlock = kDataBlockSize;
// The most blocks one read goes through the cache for: a whole slot of the
// largest class with its header. Longer reads go to the file.
constexpr std::uint64_t kMaxRunBlocks = (64512 + kBlock - 1) / kBlock + 1;

// The longest map of a data file (positions are 32-bit, a record reaches at
// most one largest slot beyond) and the least room a map leaves to grow.
constexpr std::uint64_t kMapLimit = (std::uint64_t{1} << 32) + 65536;
constexpr std::uint64_t kMapHeadroom = std::uint64_t{16} << 20;
// A record's header before its data.
constexpr std::uint32_t kDtfHeaderBytes = 8;

// The most blocks one write-back write takes.
constexpr std::uint64_t kWriteBackRunBlocks = 16;

int SlotIndex(const DtfSlot* slot) {
  return static_cast<int>(slot - slot->env->dtf_slots.data());
}

bool WritesBack(const DtfSlot* slot) {
  return slot->write_back && DtfSlotCaches(slot);
}

[[noreturn]] void WriteBackFailed(DtfSlot* slot, std::uint32_t code) {
  const char* path = slot->path.c_str();
  if (code == 0) DbFatal(slot->env, kDbWriteData, "%s: dtfWriteBack: Disco lleno\n", path);
  const char* text = THFileErrMsg(static_cast<std::int32_t>(code));
  DbFatal(slot->env, kDbWriteData, "%s: dtfWriteBack: Error %d: %s\n", path, static_cast<int>(code),
          text ? text : "");
}

// Writes every dirty block of `slot` (the counter may lag: the cache is
// asked).
void WriteBackSlot(DtfSlot* slot) {
  DbEnvironment* env = slot->env;
  DataCache& cache = env->data_cache;
  const int s = SlotIndex(slot);
  std::vector<std::uint32_t>& numbers = env->write_back_blocks;
  cache.DirtyBlocks(s, numbers);
  if (numbers.empty()) {
    slot->dirty_blocks = 0;
    return;
  }
  std::vector<std::uint8_t>& run = env->write_back_run;
  if (run.size() < kWriteBackRunBlocks * kBlock) {
    try {
      run.resize(kWriteBackRunBlocks * kBlock);
    } catch (const std::bad_alloc&) {
      run.clear();  // one block per write then
    }
  }
  const std::uint64_t runs_of = std::max<std::uint64_t>(1, run.size() / kBlock);
  const std::uint64_t position = slot->file.position();
  for (std::size_t i = 0; i < numbers.size();) {
    // A run: consecutive blocks, each but the last one full.
    std::size_t j = i + 1;
    DataCache::Block* last = cache.Peek(s, numbers[i]);
    while (j < numbers.size() && j - i < runs_of && numbers[j] == numbers[j - 1] + 1 &&
           last->valid == kBlock) {
      last = cache.Peek(s, numbers[j]);
      ++j;
    }
    const std::uint64_t start = std::uint64_t{numbers[i]} * kBlock;
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    if (j == i + 1) {
      bytes = last->data;
      n = last->valid;
    } else {
      for (std::size_t k = i; k < j; ++k) {
        DataCache::Block* b = cache.Peek(s, numbers[k]);
        std::memcpy(run.data() + n, b->data, b->valid);
        n += b->valid;
      }
      bytes = run.data();
    }
    std::size_t put = 0;
    const std::uint32_t code = slot->file.WriteAt(start, bytes, n, &put);
    if (code != 0 || put < n) WriteBackFailed(slot, code);
    for (std::size_t k = i; k < j; ++k) cache.Peek(s, numbers[k])->dirty = false;
    i = j;
  }
  slot->dirty_blocks = 0;
  slot->file.Seek(static_cast<std::int64_t>(position), SeekFrom::kStart, nullptr);
}

// A block for (s, number), after writing back the slot whose dirty block
// would make room.
DataCache::Block* TakeBlock(DbEnvironment* env, int s, std::uint32_t number) {
  DataCache& cache = env->data_cache;
  for (int victim; (victim = cache.DirtyVictim()) >= 0;)
    WriteBackSlot(&env->dtf_slots[static_cast<std::size_t>(victim)]);
  return cache.Take(s, number);
}

// A write of a write-back slot into its blocks. False when it cannot be
// kept there (no block to be had, a write past the end, a block the file
// does not hold whole): the caller writes back and writes through.
// *code gets a read failure of a block taken in.
bool WriteIntoCache(DtfSlot* slot, std::uint64_t offset, const void* data, std::size_t n,
                    std::uint32_t* code) {
  *code = 0;
  std::uint64_t end = 0;
  if ((*code = DtfFileEnd(slot, &end)) != 0) return true;
  if (offset > end) return false;
  DataCache& cache = slot->env->data_cache;
  const int s = SlotIndex(slot);
  const std::uint64_t stop = offset + n;
  const auto* src = static_cast<const std::uint8_t*>(data);
  for (std::uint64_t b = offset / kBlock; b <= (stop - 1) / kBlock; ++b) {
    const std::uint64_t start = b * kBlock;
    const auto number = static_cast<std::uint32_t>(b);
    DataCache::Block* block = cache.Find(s, number);
    if (!block) {
      block = TakeBlock(slot->env, s, number);
      if (!block) return false;
      slot->cache_used = true;
      if (start < slot->end) {
        // Not held, so wholly in the file (dirty blocks leave the cache only
        // written): read it in to write into it.
        const std::uint64_t want = std::min<std::uint64_t>(kBlock, slot->end - start);
        std::size_t got = 0;
        *code = slot->file.ReadAt(start, block->data, want, &got);
        if (*code != 0 || got < want) {
          cache.Drop(s, number);
          if (*code != 0) return true;
          DtfForget(slot);  // the file is not what the slot took it for
          return false;
        }
        block->valid = static_cast<std::uint32_t>(got);
      }
    }
    const std::uint64_t lo = std::max(offset, start);
    const std::uint64_t hi = std::min(stop, start + kBlock);
    std::memcpy(block->data + (lo - start), src + (lo - offset), hi - lo);
    block->valid = std::max<std::uint32_t>(block->valid, static_cast<std::uint32_t>(hi - start));
    if (!block->dirty) {
      block->dirty = true;
      ++slot->dirty_blocks;
    }
  }
  if (stop > slot->end) slot->end = stop;
  slot->file.Seek(static_cast<std::int64_t>(stop), SeekFrom::kStart, nullptr);
  return true;
}

// Whether a read that misses at block `first` takes the blocks of
// [first, last] that the cache does not hold in whole: when the read starts
// within a block after where the last one ended (the access runs forward
// through the file), or when each of them was missed recently (a second
// touch), or when the slot holds dirty blocks (the file is not the whole
// truth then). Otherwise the read takes the rest of its bytes from the file
// and nothing in, so a walk over far more records than the cache holds costs
// one read of each record, as without the cache.
bool ReadsBlocksIn(DtfSlot* slot, DataCache& cache, int s, std::uint64_t offset,
                   std::uint64_t first, std::uint64_t last) {
  if (slot->dirty_blocks != 0) return true;
  if (offset >= slot->read_end && offset - slot->read_end < kBlock) return true;
  bool all = true;
  for (std::uint64_t b = first; b <= last; ++b)
    if ((b == first || !cache.Peek(s, static_cast<std::uint32_t>(b))) &&
        !cache.SecondTouch(s, static_cast<std::uint32_t>(b)))
      all = false;
  return all;
}

// MapFor past its first checks: the file's end asked for, the file mapped
// or mapped again.
[[gnu::noinline]] const std::uint8_t* MapAfresh(DtfSlot* slot, std::uint64_t offset,
                                                std::size_t n) {
  std::uint64_t end = 0;
  if (DtfFileEnd(slot, &end) != 0 || offset + n > end) return nullptr;
  if (!slot->map.mapped() && end <= slot->env->data_cache.capacity_bytes()) return nullptr;
  if (offset + n > slot->map.length()) {
    // Room to grow, so that appends do not ask for a new map each time.
    const std::uint64_t length = std::min(kMapLimit, std::max(2 * end, end + kMapHeadroom));
    if (!slot->map.Map(slot->file.fd(), length)) {
      slot->map_refused = true;
      return nullptr;
    }
  }
  return slot->map.At(offset);
}

// The map's bytes at `offset` when a read of `n` bytes there may take the
// map (null otherwise), mapping the file first where it is not yet. The map
// serves reads when the file is larger than the data cache: no system call,
// and no block churned through the cache by a walk over far more records
// than it holds. Only bytes the file holds are read (its end is known while
// the slot caches), and only while the slot holds no dirty block (the file
// is then the whole truth).
inline const std::uint8_t* MapFor(DtfSlot* slot, std::uint64_t offset, std::size_t n) {
  if (slot->dirty_blocks != 0 || slot->map_refused || !slot->file.is_open()) return nullptr;
  // Most reads find the file mapped, its end known and the bytes inside both.
  const std::uint64_t stop = offset + n;
  if (slot->map.mapped() && slot->end_known && stop <= slot->end && stop <= slot->map.length())
    return slot->map.At(offset);
  return MapAfresh(slot, offset, n);
}

// What a read from the map leaves behind, as a read of the file would.
void MapReadDone(DtfSlot* slot, std::uint64_t offset, std::size_t n) {
  slot->file.MoveTo(offset + n);
  slot->read_end = offset + n;
}

// A read served from the map; false when it must take the other way.
bool ReadThroughMap(DtfSlot* slot, std::uint64_t offset, void* buffer, std::size_t n) {
  const std::uint8_t* bytes = MapFor(slot, offset, n);
  if (!bytes) return false;
  std::memcpy(buffer, bytes, n);
  return DtfMappedIntact(slot);
}

}  // namespace

bool DtfSlotCaches(const DtfSlot* slot) {
  return !FlagsTakeLocks(slot->flags) && slot->env->data_cache.capacity_blocks() > 0;
}

void DtfPrefetch(const DtfSlot* slot, std::uint32_t offset) {
  if (slot && offset >= kDtfHeaderBytes && offset < slot->map.length())
    slot->map.Prefetch(offset - kDtfHeaderBytes);
}

void DtfWriteBack(DtfSlot* slot) {
  if (slot->dirty_blocks != 0) WriteBackSlot(slot);
}

void DtfForget(DtfSlot* slot) {
  DtfWriteBack(slot);
  slot->map.Unmap();
  slot->map_refused = false;
  if (!slot->cache_used) return;
  slot->env->data_cache.DropFrom(SlotIndex(slot), 0);
  slot->cache_used = false;
  slot->end_known = false;
  slot->end = 0;
}

std::uint32_t DtfReadAt(DtfSlot* slot, std::uint64_t offset, void* buffer, std::size_t n,
                        std::size_t* done) {
  if (!DtfSlotCaches(slot)) {
    DtfForget(slot);
    return slot->file.ReadAt(offset, buffer, n, done);
  }
  if (n != 0 && ReadThroughMap(slot, offset, buffer, n)) {
    MapReadDone(slot, offset, n);
    if (done) *done = n;
    return 0;
  }
  DataCache& cache = slot->env->data_cache;
  const std::uint64_t first = offset / kBlock;
  const std::uint64_t last = n == 0 ? first : (offset + n - 1) / kBlock;
  const std::uint64_t blocks = last - first + 1;
  if (n == 0 || !slot->file.is_open() || blocks > kMaxRunBlocks ||
      blocks > std::max<std::size_t>(1, cache.capacity_blocks() / 2))
    return slot->file.ReadAt(offset, buffer, n, done);
  const int s = SlotIndex(slot);
  std::vector<std::uint8_t>& scratch = slot->env->data_scratch;
  if (scratch.size() < kMaxRunBlocks * kBlock) {
    try {
      scratch.resize(kMaxRunBlocks * kBlock);
    } catch (const std::bad_alloc&) {
      return slot->file.ReadAt(offset, buffer, n, done);
    }
  }

  auto* out = static_cast<std::uint8_t*>(buffer);
  const std::uint64_t stop = offset + n;
  std::uint64_t got = 0;  // bytes delivered from `offset` on
  std::uint32_t code = 0;
  bool at_end = false;
  for (std::uint64_t b = first; b <= last && !at_end;) {
    const std::uint64_t start = b * kBlock;
    if (DataCache::Block* block = cache.Find(s, static_cast<std::uint32_t>(b))) {
      const std::uint64_t lo = std::max(offset, start);
      const std::uint64_t hi = std::min(stop, start + kBlock);
      const std::uint64_t avail = std::min(hi, start + block->valid);
      if (avail > lo) {
        std::memcpy(out + (lo - offset), block->data + (lo - start), avail - lo);
        got += avail - lo;
      }
      at_end = avail < hi;  // the block ends the file
      ++b;
      continue;
    }
    if (!ReadsBlocksIn(slot, cache, s, offset, b, last)) {
      // The rest from the file (what the cache holds of it equals the file).
      const std::uint64_t lo = std::max(offset, start);
      std::size_t direct = 0;
      code = slot->file.ReadAt(lo, out + (lo - offset), stop - lo, &direct);
      got += direct;
      break;
    }
    // The blocks not held from here on come in one read.
    std::uint64_t e = b;
    while (e < last && !cache.Peek(s, static_cast<std::uint32_t>(e + 1))) ++e;
    std::uint64_t run_end = (e + 1) * kBlock;
    if (slot->end_known) run_end = std::min(run_end, slot->end);
    if (run_end <= start) break;  // past the end
    // A run of one block is read straight into it; longer runs go through
    // the scratch buffer.
    DataCache::Block* direct =
        b == e ? TakeBlock(slot->env, s, static_cast<std::uint32_t>(b)) : nullptr;
    std::uint8_t* const target = direct ? direct->data : scratch.data();
    std::size_t run_got = 0;
    code = slot->file.ReadAt(start, target, run_end - start, &run_got);
    if (code != 0) {
      if (direct) cache.Drop(s, static_cast<std::uint32_t>(b));
      break;
    }
    bool keep = true;
    if (run_got < run_end - start) {
      if (slot->end_known) {
        // Shorter than the end this slot knows: the file is not what was kept.
        DtfForget(slot);
        keep = false;
      } else if (run_got == 0) {
        keep = false;  // the end lies at or before `start`, no telling where
      } else {
        slot->end_known = true;
        slot->end = start + run_got;
        slot->cache_used = true;
      }
    }
    const std::uint64_t run_stop = start + run_got;
    if (direct) {
      // (A forgotten slot has released the block already; its bytes stay
      // readable until the next Take.)
      if (keep) {
        direct->valid = static_cast<std::uint32_t>(run_got);
        slot->cache_used = true;
      } else {
        cache.Drop(s, static_cast<std::uint32_t>(b));
      }
    }
    for (std::uint64_t k = b; !direct && keep && k <= e && k * kBlock < run_stop; ++k) {
      DataCache::Block* block = TakeBlock(slot->env, s, static_cast<std::uint32_t>(k));
      if (!block) break;
      const std::uint64_t bytes = std::min(kBlock, run_stop - k * kBlock);
      std::memcpy(block->data, scratch.data() + (k - b) * kBlock, bytes);
      block->valid = static_cast<std::uint32_t>(bytes);
      slot->cache_used = true;
    }
    const std::uint64_t lo = std::max(offset, start);
    const std::uint64_t hi = std::min(stop, run_stop);
    if (hi > lo) {
      std::memcpy(out + (lo - offset), target + (lo - start), hi - lo);
      got += hi - lo;
    }
    at_end = run_stop < std::min(stop, (e + 1) * kBlock);
    b = e + 1;
  }
  // The position moves as a read of the file would move it.
  slot->file.Seek(static_cast<std::int64_t>(offset + got), SeekFrom::kStart, nullptr);
  slot->read_end = offset + got;
  if (done) *done = static_cast<std::size_t>(got);
  return code;
}

const std::uint8_t* DtfMapped(DtfSlot* slot, std::uint64_t offset, std::size_t n) {
  if (n == 0 || !DtfSlotCaches(slot)) return nullptr;
  const std::uint8_t* bytes = MapFor(slot, offset, n);
  if (bytes) MapReadDone(slot, offset, n);
  return bytes;
}

std::uint32_t DtfWriteAt(DtfSlot* slot, std::uint64_t offset, const void* data, std::size_t n,
                         std::size_t* done) {
  if (n != 0 && WritesBack(slot)) {
    std::uint32_t code = 0;
    if (WriteIntoCache(slot, offset, data, n, &code)) {
      if (done) *done = code == 0 ? n : 0;
      return code;
    }
    // Written through from here, after what is dirty (file order kept).
    DtfWriteBack(slot);
  }
  std::size_t put = 0;
  const std::uint32_t code = slot->file.WriteAt(offset, data, n, &put);
  if (done) *done = put;
  if (!slot->cache_used) return code;
  if (code != 0 || put < n || !DtfSlotCaches(slot)) {
    DtfForget(slot);
    return code;
  }
  if (n == 0) return 0;
  DataCache& cache = slot->env->data_cache;
  const int s = SlotIndex(slot);
  const std::uint64_t stop = offset + n;
  if (slot->end_known && stop > slot->end) {
    // A write past the end leaves zeros between; the block that ended the
    // file does not hold them.
    if (offset > slot->end) cache.Drop(s, static_cast<std::uint32_t>(slot->end / kBlock));
    slot->end = stop;
  }
  const auto* src = static_cast<const std::uint8_t*>(data);
  for (std::uint64_t b = offset / kBlock; b <= (stop - 1) / kBlock; ++b) {
    DataCache::Block* block = cache.Peek(s, static_cast<std::uint32_t>(b));
    if (!block) continue;
    const std::uint64_t start = b * kBlock;
    const std::uint64_t lo = std::max(offset, start);
    const std::uint64_t hi = std::min(stop, start + kBlock);
    std::memcpy(block->data + (lo - start), src + (lo - offset), hi - lo);
    // Only the block that ends the file is short, and the write starts
    // inside it or right at its end: the valid bytes stay contiguous.
    block->valid = std::max<std::uint32_t>(block->valid, static_cast<std::uint32_t>(hi - start));
  }
  return 0;
}

std::uint32_t DtfCut(DtfSlot* slot, std::uint64_t length) {
  DtfWriteBack(slot);  // the file then holds everything up to the end
  const std::uint32_t code = slot->file.Truncate(length);
  if (!slot->cache_used) return code;
  if (code != 0 || !DtfSlotCaches(slot) || (slot->end_known && length > slot->end)) {
    DtfForget(slot);
    return code;
  }
  DataCache& cache = slot->env->data_cache;
  const int s = SlotIndex(slot);
  cache.DropFrom(s, static_cast<std::uint32_t>((length + kBlock - 1) / kBlock));
  if (length % kBlock != 0) {
    if (DataCache::Block* block = cache.Peek(s, static_cast<std::uint32_t>(length / kBlock)))
      block->valid = std::min<std::uint32_t>(block->valid, length % kBlock);
  }
  slot->end_known = true;
  slot->end = length;
  return 0;
}

std::uint32_t DtfFileEnd(DtfSlot* slot, std::uint64_t* end) {
  const bool caches = DtfSlotCaches(slot);
  if (!caches) {
    DtfForget(slot);
  } else if (slot->end_known) {
    *end = slot->end;
    return 0;
  }
  if (std::uint32_t code = slot->file.Size(end); code != 0) return code;
  if (caches) {
    slot->end_known = true;
    slot->end = *end;
    slot->cache_used = true;
  }
  return 0;
}

void SetDataCacheBytes(DbEnvironment* env, std::size_t bytes) {
  for (DtfSlot& slot : env->dtf_slots) DtfWriteBack(&slot);
  for (DtfSlot& slot : env->dtf_slots) {
    slot.map.Unmap();
    slot.map_refused = false;
    slot.cache_used = false;
    slot.end_known = false;
    slot.end = 0;
  }
  env->data_cache.SetCapacity(bytes);
}

}  // namespace velor::engine
