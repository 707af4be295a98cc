// Data files (formats in dtf_format.h): the environment's table of open data
// files, record storage for types 0, 2 and 4, the scan that rebuilds an index,
// and the read-back check after writes.
//
// Every operation validates its slot first (registry, environment, marker):
// an unknown or closed slot gives 17801 and nothing is touched. Results are
// also left as the last error of the slot's environment.
//
// All file access goes through the slot I/O (dtf_io.h). Where another
// process may write the file (network mode, not exclusive) every read, the
// allocation table's included, goes to the file, so a file shared under the
// index lock always sees the other writers' table and records; elsewhere the
// table, the records and the file's end are served from the environment's
// data cache. The scan and the read-back check always read the file.
#pragma once

#include <cstdint>
#include <span>

#include "brix32.h"
#include "dtf_slot.h"
#include "handle.h"

namespace velor::engine {

struct DbEnvironment;

// Whether the access flags name exactly one of bits 0/1 and one of bits 2/3.
bool AccessFlagsValid(std::uint32_t flags);

// dtfOpenFile: see brix32.h. Codes: 17785 (no out pointer, no path, unknown
// environment), 17815 (flags), 206 (path too long), 17802 (no free slot),
// 17800 (missing), 17790 / 17791 (rights), 17792 (too many open files), 17787
// (share conflict), other Windows numbers of the open, 17777.
std::int32_t dtfOpenFile(DbEnvironment* env, const char* path, DtfSlot** out, std::uint32_t flags);
// Drops one use; the last one closes the file and frees the slot. 0 or 17801.
std::int32_t dtfCloseFile(DtfSlot* slot);
// Whether `slot` is a live, open slot of a live environment.
bool DtfSlotValid(const DtfSlot* slot);

// Type 0. Store: a new record of data.size() bytes (1..64504) into a free slot
// of its class or appended; *out (may be null) gets its position.
std::int32_t dtfPut(DtfSlot* slot, DtfPosition* out, std::span<const std::uint8_t> data);
// Delete: marks the record deleted and puts its slot at the head of its list.
std::int32_t dtfDel(DtfSlot* slot, const DtfPosition* position);
// Read: checks the position and fills in a zero length; then `count` bytes
// from byte `offset` of the record (offset beyond the length: from the start;
// count 0 or past the end: to the end) into `dest`. dest.data() == nullptr
// reads nothing. dest.size() smaller than the bytes to read is fatal (17832).
std::int32_t dtfGet(DtfSlot* slot, DtfPosition* position, std::span<std::uint8_t> dest,
                    std::uint32_t offset, std::uint32_t count);
// Rewrite: overwrites the record's data with the first stored-length bytes
// of `data` (17785 when `data` is shorter).
std::int32_t dtfRewrite(DtfSlot* slot, DtfPosition* position, std::span<const std::uint8_t> data);
// 0 when a live record of the position's length is there, else the code of
// the first failed test: 17805 alignment, 17806 header, 17782 deleted, 17783
// length; 17785 for a NULL position.
std::int32_t dtfCheck(DtfSlot* slot, const DtfPosition* position);

// Type 2 (length-prefixed, append only).
std::int32_t dtfPut2(DtfSlot* slot, DtfPosition* out, std::span<const std::uint8_t> data);
std::int32_t dtfDel2(DtfSlot* slot, const DtfPosition* position);
std::int32_t dtfGet2(DtfSlot* slot, DtfPosition* position, std::span<std::uint8_t> dest,
                     std::uint32_t offset, std::uint32_t count);
std::int32_t dtfRewrite2(DtfSlot* slot, DtfPosition* position, std::span<const std::uint8_t> data);

// The operations bound to a data-file type (0, 2 or 4; type 4 does nothing
// and succeeds); nullptr for any other type.
const DtfOps* DtfOpsForType(int type);

// Writes the data file's buffers to the disk: 0, the Windows number, 17801.
std::int32_t dtfFlush(DtfSlot* slot);
// Sets where the slot's next scan step reads (0: the file's current position).
std::int32_t dtfSetScanOffset(DtfSlot* slot, std::uint32_t offset);

// The scan (type 0): see brix32.h. First starts at offset 1024.
std::int32_t dtfFileStepFirst0(DtfSlot* slot, void* buffer, std::uint32_t size,
                               DtfPosition* position, std::int32_t* deleted,
                               DtfScanCallback callback);
std::int32_t dtfFileStepNext0(DtfSlot* slot, void* buffer, std::uint32_t size,
                              DtfPosition* position, std::int32_t* deleted,
                              DtfScanCallback callback);

// Switches the read-back check of type-0 stores and rewrites (NULL: the
// default environment). Out of memory is fatal with status 2.
void dbSetCheckData(DbEnvironment* env, bool on);

// Test seam: called with the bytes the read-back check has just read (the
// header, then the data) before it compares them.
using ReadBackHook = void (*)(std::span<std::uint8_t> bytes);
void SetReadBackHook(ReadBackHook hook);

}  // namespace velor::engine
