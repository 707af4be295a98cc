// Reads, writes and cuts of a data file through its slot. Every data-file
// access of the engine goes through here (the record scan excepted, which
// reads the file directly): the store, delete, rewrite and table code and the
// undo of an operation unit alike.
//
// While nobody else can change the file (DtfSlotCaches: the slot takes no
// locks, as an index handle of its flags would not, and the environment's
// data cache has room) reads are served from the environment's
// data cache (data_cache.h) and the file's end is remembered, so an append
// needs no status call. Writes go to the file first (write-through) and then
// into the blocks they overlap; a failed or short write or cut drops the
// slot's blocks and its end. A write-back slot (one an exclusive read-write
// index handle uses, DtfSlot::write_back) keeps its writes in the cache
// instead, as dirty blocks, until DtfWriteBack writes them in file order: at
// the handle's write-out, before a cut, a read of the file itself, a flush
// or a close, and when the cache needs the room (then the whole slot is
// written back). A failed write-back ends the process (17830); the handle's
// files may then be torn, as with a failed write-out of its index pages.
// While the slot may be shared with another
// process, every read goes to the file and nothing is kept. Within one
// environment a file has one writable slot at most: its share mode refuses a
// second open that could write, and read-only slots write nothing.
//
// Results and the file's logical position are those of the plain File calls
// on a file that only this slot changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dtf_slot.h"

namespace velor::engine {

// Whether reads of `slot` may be served from the cache (see above).
bool DtfSlotCaches(const DtfSlot* slot);
// File::ReadAt of the slot's file, from the cache where it can.
std::uint32_t DtfReadAt(DtfSlot* slot, std::uint64_t offset, void* buffer, std::size_t n,
                        std::size_t* done);
// The bytes [offset, offset + n) of the slot's file in place in its map,
// where DtfReadAt would copy them from there; null otherwise (DtfReadAt then
// reads them). The position and the slot's last read move as DtfReadAt's
// read of them would move them. Reads through the pointer are guarded as the
// map's copies are, and count only once DtfMappedIntact, asked after them,
// says yes. The pointer holds until the next call on the slot.
const std::uint8_t* DtfMapped(DtfSlot* slot, std::uint64_t offset, std::size_t n);
// Tells the processor that the record at data offset `offset` will be read
// soon, where the slot reads its file through a map (nothing otherwise): a
// walk in key order over records stored in another order then waits for
// one record's memory at a time less often.
void DtfPrefetch(const DtfSlot* slot, std::uint32_t offset);
// File::WriteAt of the slot's file, keeping the cache and the end right.
std::uint32_t DtfWriteAt(DtfSlot* slot, std::uint64_t offset, const void* data, std::size_t n,
                         std::size_t* done);
// File::Truncate of the slot's file, keeping the cache and the end right.
std::uint32_t DtfCut(DtfSlot* slot, std::uint64_t length);
// File::Size of the slot's file (no status call while the end is known).
std::uint32_t DtfFileEnd(DtfSlot* slot, std::uint64_t* end);
// Drops what the slot keeps of its file (blocks and end), writing its dirty
// blocks back first.
void DtfForget(DtfSlot* slot);
// Whether what was read through DtfMapped's pointer is the file's. False when
// another program cut the file under the map: the slot then keeps nothing
// of the file (the map included), and a read again goes to the file.
inline bool DtfMappedIntact(DtfSlot* slot) {
  if (slot->map.Intact()) return true;
  DtfForget(slot);  // cut by someone else: what the slot kept of the file is wrong
  return false;
}
// Writes the slot's dirty blocks to the file in file order, runs of whole
// blocks in one write each; the blocks stay, clean. Fatal (17830) when a
// write fails or comes out short.
void DtfWriteBack(DtfSlot* slot);

// Sets the capacity of the environment's data cache (0 turns it off),
// dropping what every slot kept.
void SetDataCacheBytes(DbEnvironment* env, std::size_t bytes);

}  // namespace velor::engine
