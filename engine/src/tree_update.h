// Changes to the B+-trees of an index file (layout in idf_format.h, order in
// key_compare.h): a record's keys inserted (leaf and internal splits, a new
// root, chains of duplicates, counter values) and removed (borrowing from
// and merging with a sibling, separators following first-key changes, root
// collapse). The callers (record_write.h) run these inside one operation
// unit (op_unit.h) under the handle's lock and commit or roll it back.
//
// Trees keep: leaves at one depth, height 2..4 while records exist (0 when
// empty); every page but the root, and the leaf under a one-child root,
// holds at least its half-fill while the key has more entries than the leaf
// half-fill, and no leaf is ever empty (a leaf that loses its last item with
// a sibling beside it borrows or merges, whatever the key's size); each
// separator equals the first key of its subtree.
#pragma once

#include <cstdint>
#include <functional>

#include "brix32.h"

namespace velor::engine {

struct DbHandle;
class OperationUnit;

// What an insert or delete came to.
struct UpdateResult {
  std::int32_t code = 0;
  // The failure came from a write (a reservation or a data-file store or
  // delete): the unit must be rolled back. Otherwise a failed operation was
  // refused before any change but reserved pages.
  bool write_failed = false;
};

// Inserts a record into every key. `record` (may be null with a position)
// holds `length` bytes; without `position` it is stored in the data file
// first. `counters` (dbIns): counter keys whose value is 0 get the next
// value, written into `record` too. Codes: 17788 too short; 17780 duplicate
// and the search's codes (error detail = key index); 17817 when a height-4
// path would split up to its root; a counter's code (detail = key index);
// the reservation's and the store's codes (write_failed). On success the
// record is current. `before_store` (may be empty) runs once every check has
// passed, just before the data file is written; its failure is a write
// failure.
UpdateResult InsertRecord(DbHandle* h, OperationUnit& unit, std::uint8_t* record,
                          std::uint16_t length, const DtfPosition* position, bool counters,
                          const std::function<std::int32_t()>& before_store = {});

// Whether every key's height lets an insert go on (TreeHeightCode of
// tree_search.h; 17778 of an empty file is no refusal): 0, or the first
// failing key's code with the error detail set to that key. Runs before
// anything is reserved, so a refused file is left untouched.
std::int32_t CheckTreeHeights(DbHandle* h);

// The pages an insert reserves at the keys' present heights (ReservePages).
std::int32_t ReserveForInsert(DbHandle* h, OperationUnit& unit);

// Deletes the cursor's current record from the data file and every key and
// leaves the cursor on its neighbour with a pending state (1 before, 2
// after, 3 none left). requires: records exist and the cursor is active.
// Codes: the position check's, the re-locate's, the neighbour move's, the
// data-file delete's (write_failed). With `defer_data_delete` the record is
// left in the data file for the caller to delete (RemoveRecordData).
UpdateResult DeleteCurrent(DbHandle* h, OperationUnit& unit, bool defer_data_delete = false);
// Deletes the record at `position` from the data file (type 4: nothing).
std::int32_t RemoveRecordData(DbHandle* h, const DtfPosition& position);

// The next counter value of key `key` (one part of type 1 or 2): 0 in an
// empty file, else the last value + 1; a 16-bit key at 65535 takes the
// lowest free value from 1 (0 when none is left). Codes of the positioning.
std::int32_t NextCounter(DbHandle* h, std::size_t key, std::uint32_t* value);

}  // namespace velor::engine
