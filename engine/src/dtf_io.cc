#include "dtf_io.h"

#include <algorithm>
#include <cstring>

#include "data_cache.h"
#include "env.h"
#include "idf_lock.h"

namespace velor::engine {
namespace {

constexpr std::uint64_t kBlock = kDataBlockSize;
// The most blocks one read goes through the cache for: a whole slot of the
// largest class with its header. Longer reads go to the file.
constexpr std::uint64_t kMaxRunBlocks = (64512 + kBlock - 1) / kBlock + 1;

int SlotIndex(const DtfSlot* slot) {
  return static_cast<int>(slot - slot->env->dtf_slots.data());
}

// Whether the blocks of [first, last] that the cache does not hold are to be
// read in whole: when the read starts within a block after where the last
// one ended (the access runs forward through the file), or when each of them
// was missed recently (a second touch). Otherwise the read takes its bytes
// from the file and nothing in, so a walk over far more records than the
// cache holds costs one read of each record, as without the cache.
bool ReadsBlocksIn(DtfSlot* slot, DataCache& cache, int s, std::uint64_t offset,
                   std::uint64_t first, std::uint64_t last) {
  if (offset >= slot->read_end && offset - slot->read_end < kBlock) return true;
  bool all = true;
  for (std::uint64_t b = first; b <= last; ++b)
    if (!cache.Peek(s, static_cast<std::uint32_t>(b)) &&
        !cache.SecondTouch(s, static_cast<std::uint32_t>(b)))
      all = false;
  return all;
}

}  // namespace

bool DtfSlotCaches(const DtfSlot* slot) {
  return !FlagsTakeLocks(slot->flags) && slot->env->data_cache.capacity_blocks() > 0;
}

void DtfForget(DtfSlot* slot) {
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
  DataCache& cache = slot->env->data_cache;
  const std::uint64_t first = offset / kBlock;
  const std::uint64_t last = n == 0 ? first : (offset + n - 1) / kBlock;
  const std::uint64_t blocks = last - first + 1;
  if (n == 0 || !slot->file.is_open() || blocks > kMaxRunBlocks ||
      blocks > std::max<std::size_t>(1, cache.capacity_blocks() / 2))
    return slot->file.ReadAt(offset, buffer, n, done);
  const int s = SlotIndex(slot);
  if (!ReadsBlocksIn(slot, cache, s, offset, first, last)) {
    // What the cache holds of the range equals the file: read it there.
    std::size_t got = 0;
    const std::uint32_t code = slot->file.ReadAt(offset, buffer, n, &got);
    slot->read_end = offset + got;
    if (done) *done = got;
    return code;
  }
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
    // The blocks not held from here on come in one read.
    std::uint64_t e = b;
    while (e < last && !cache.Peek(s, static_cast<std::uint32_t>(e + 1))) ++e;
    std::uint64_t run_end = (e + 1) * kBlock;
    if (slot->end_known) run_end = std::min(run_end, slot->end);
    if (run_end <= start) break;  // past the end
    // A run of one block is read straight into it; longer runs go through
    // the scratch buffer.
    DataCache::Block* direct = b == e ? cache.Take(s, static_cast<std::uint32_t>(b)) : nullptr;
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
      DataCache::Block* block = cache.Take(s, static_cast<std::uint32_t>(k));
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

std::uint32_t DtfWriteAt(DtfSlot* slot, std::uint64_t offset, const void* data, std::size_t n,
                         std::size_t* done) {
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
  for (DtfSlot& slot : env->dtf_slots) {
    slot.cache_used = false;
    slot.end_known = false;
    slot.end = 0;
  }
  env->data_cache.SetCapacity(bytes);
}

}  // namespace velor::engine
