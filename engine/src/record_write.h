// The record writes of an index handle: insert, insert of a stored record
// into the index only, update, delete, and the clear of an index before it
// is rebuilt from its data file (clear, scan the data file, dbInsIDF for
// every live record).
//
// Each one validates and reopens the handle, takes its lock, runs as one
// operation unit (op_unit.h) and leaves its result as the environment's last
// error. On a shared handle a failed write leaves both files as they were
// before the operation; on an exclusive one it takes the fatal path and may
// leave them torn.
#pragma once

#include <cstdint>

#include "brix32.h"

namespace velor::engine {

struct DbHandle;

// Stores `record` (`length` bytes) in the data file and inserts its keys;
// counter keys whose value is 0 get the next value, written into `record`.
// The new record becomes current. Codes: 17785 read-only handle or no data
// file (type 4); 17788 shorter than the keys need; 17780 duplicate (error
// detail: the key); 17817 a full height-4 path; the lock's, the store's and
// the reservation's codes (17784 when the page count would pass 65535).
std::int32_t dbIns(DbHandle* h, std::uint8_t* record, std::uint16_t length);
// Inserts the keys of the record stored at `position` (its length the
// record length) without writing the data file; with `record` null the
// record's first bytes are read from the data file. 17785 for a null
// position or a read-only handle; otherwise as dbIns (no counters).
std::int32_t dbInsIDF(DbHandle* h, const std::uint8_t* record, const DtfPosition* position);
// Replaces the current record: deletes it, then inserts `record`. When the
// insert fails the old record, its keys and the cursor stay and nothing new
// is stored; the insert's code is returned. 17785 read-only, 17781 no
// active record.
std::int32_t dbUpdate(DbHandle* h, std::uint8_t* record, std::uint16_t length);
// As dbUpdate, but when no key's bytes change and the length is the same
// the record's bytes are rewritten where they are (keys untouched).
std::int32_t dbUpdateInPlace(DbHandle* h, std::uint8_t* record, std::uint16_t length);
// Deletes the current record; the cursor then stands on a neighbour with a
// pending state. 17785 read-only or type 4; 0 doing nothing on an empty
// file; 17781 no active record.
std::int32_t dbDel(DbHandle* h);
// Empties every key: counts and heights 0, lists empty, the file cut to its
// header page; the header is written (change counter + 1) before the cut
// and put back when the cut fails (the OS code is returned). Cached pages
// are dropped unwritten. The data file is not touched. 17785 read-only.
std::int32_t dbClearIdfFile(DbHandle* h);
// The next counter value of key `key` (selected; it stays selected), without
// turning 0 into 1. 17785 for a null `value` or a key that is not one part
// of type 2 (Long) / 1 (Short); 17786 for a key index out of range.
std::int32_t dbNextCounterLong(DbHandle* h, std::int32_t key, std::int32_t* value);
std::int32_t dbNextCounterShort(DbHandle* h, std::int32_t key, std::uint16_t* value);

}  // namespace velor::engine
