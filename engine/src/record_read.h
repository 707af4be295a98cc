// Reading records through the handle's cursor: the read dispatch of the
// eleven modes, reads by mode and by position, the record count, the current
// position and the handle's names.
//
// The frame of every call: the handle check and the reopen of a temporarily
// closed handle (a failure returns its code at once); for the locked calls
// the handle's file lock (in network mode this reloads the header, so a
// count sees other processes' inserts), the work, one lock level released;
// the result is left as the environment's last error.
//
// The cursor after a read: active on the record read; a failed read leaves
// it inactive, except a failed mode 10, which changes nothing. Every read
// takes the pending state a delete left (1 standing on the record before the
// deleted one, 2 on the record after it, 3 nothing left) and resets it to 0.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <span>

#include "brix32.h"

namespace velor::engine {

struct DbHandle;

// The caller's buffer of a read. A null data pointer only positions (and
// reports the length). Otherwise the buffer is zeroed first and the read
// never writes past it: a record part larger than the buffer is fatal
// (17832). `Unbounded` is the export's "size 0": no zeroing and no bound
// beyond the largest record (65535 bytes), for callers that learned the
// length first.
struct ReadBuffer {
  std::span<std::uint8_t> bytes;
  bool bounded = true;

  static ReadBuffer None() { return {}; }
  static ReadBuffer Of(std::span<std::uint8_t> bytes) { return {bytes, true}; }
  static ReadBuffer Unbounded(void* data);
};

// Positions the handle's cursor by `mode` (0..10) in the selected key; on
// success its current position names the record to read. requires: the
// handle is open and locked. Codes: 17796 (files not open), 17785 (mode),
// 17778, 17779, 17781 (modes 6..10 without an active record), 17782 (mode 10
// after a delete), 17817, 17818 and the re-locate's data codes.
std::int32_t PositionForRead(DbHandle* h, std::int32_t mode);

// Positions by `mode`, then reads `count` bytes (0: all) from byte `offset`
// of the record (an offset beyond the record reads from its start) into
// `buffer`; *length (may be null) gets the record's full length. On a
// handle opened with keyed records, a record whose key bytes (when the read
// copied them) differ from the entry's key gives 17794, its bytes zeroed.
std::int32_t dbReadRecord(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                          std::uint16_t offset, std::uint16_t count);

// Reads the record at data offset `position` as dbReadRecord does (17782 for
// a deleted record), then re-locates the cursor on it in the selected key
// (17818 when the key has no entry for it), so that modes 6..9 go on from it.
std::int32_t dbReadPositionedRecord(DbHandle* h, std::uint32_t position, ReadBuffer buffer,
                                    std::uint16_t* length, std::uint16_t offset,
                                    std::uint16_t count);

// The header's record count. 17785 for a NULL out pointer.
std::int32_t dbRecordCount(DbHandle* h, std::uint32_t* count);

// The data offset of the current record (out may be NULL): 0, or 17781
// without an active record. No lock.
std::int32_t dbCurrentRecordPosition(DbHandle* h, std::uint32_t* position);

// Names; the texts belong to the handle and stay valid until it is closed or
// temporarily closed. dbIdfName: the index file name, "{???}" for a handle
// that is not valid (no check failure, no reopen). dbDtfName: the data-file
// name of the index header, "{???}" when the reopen fails. dbPathName: the
// index file's folder ending in '/', "" for a handle that is not valid (no
// reopen).
const char* dbIdfName(DbHandle* h);
const char* dbDtfName(DbHandle* h);
const char* dbPathName(DbHandle* h);

// Select `key` (its error stops the call), set a 4-byte, 2-byte or
// formatted search key, and dbReadRecord with offset 0 and count 0.
std::int32_t dbReadByLong(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                          std::int32_t key, std::int32_t value);
std::int32_t dbReadByShort(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                           std::int32_t key, std::uint16_t value);
std::int32_t dbReadByFormat(DbHandle* h, std::int32_t mode, ReadBuffer buffer,
                            std::uint16_t* length, std::int32_t key, const char* format, ...);
std::int32_t dbVReadByFormat(DbHandle* h, std::int32_t mode, ReadBuffer buffer,
                             std::uint16_t* length, std::int32_t key, const char* format,
                             va_list args);

}  // namespace velor::engine
