// Positioning in one key's B+-tree (layout in idf_format.h, order in
// key_compare.h): searches from the root (modes 0..5), moves from the
// current record (modes 6..9), chains of duplicate keys, and the re-locate
// of a known record position.
//
// Every function works on a cursor the caller owns: the handle's own for
// reads, or a private copy for the update code (its duplicate check, the
// neighbour a delete leaves the cursor on, a counter key's last entry). A
// private cursor starts as DbCursor{} or as a copy of the handle's.
//
// What a cursor holds after a positioning in key k (DbCursor in handle.h):
//   key_in_use = k; depth = k's height (2..4);
//   path[0 .. depth-1], level 0 the root, level depth-1 the leaf:
//     page  = the page read at that level,
//     count = its item count (internal: children; leaf: items),
//     index = at internal levels the child followed (0..count-1), at the
//             leaf the entry. After a failed mode-0 search the leaf index is
//             where the key would be inserted (first greater item, count when
//             none is), which is what an insert uses;
//   chained keys: chain_first = the {set page, item} the leaf entry names,
//     chain_current = the item that is the current record (the first, or
//     the last after mode 5 and backward moves); chain_next / chain_prev =
//     the current item's links and chain_first_prev the first item's back
//     link, as read when the cursor came to them (a move crosses them
//     without reading the items again: they hold while the path does);
//   current = the current record's DtfPosition (the leaf pointer, or for a
//     chained key the chain current item's data offset and length);
//   found = the positioning succeeded; path_valid = found (and the tree has
//   not been written since: WriteHeader and a changed ReloadHeader clear it).
// A failed positioning leaves found false and the path as far as it got;
// current is left as it was. A move that finds no entry leaves the path as it
// was (still valid); a mode 8 / 9 move whose entry does not match has stepped
// the path past `current`, so it also clears path_valid: a later move
// re-locates from `current` instead of trusting a path that left it.
//
// Pages are read where the page cache holds them (or into buffers on the
// stack), never written: the environment's work pages are not touched, so a
// caller may hold pages in them across these calls. Nothing here allocates. Damaged pages take the
// fatal path of the checked views (idf_pages.h, 17794); no count, child or
// chain link read from disk is used unchecked. A height or a chain link that
// disagrees with the pages is refused with 17805 (kDbTreeDamaged) instead:
// a height of 1 while records exist (every tree the engine builds has a root
// internal page over its leaves), a child that names a page above it on the
// way down (a loop), keys out of order on the pages a search by key passes
// without finding its key, and a chain link whose item does not link back. Every step along a chain
// checks the link it crosses, the first item's two included: taking an entry checks the first
// item's previous link, a forward move off the last item checks that the first item's previous link
// names it, a backward move off the first item checks its previous link again. A chain walk so
// ends, visits every item once and never takes a chain cut short by a damaged link for a whole one.
//
// requires (all functions): the handle is open, its header is loaded, and
// `key` is below the header's key count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brix32.h"
#include "handle.h"
#include "key_compare.h"

namespace velor::engine {

struct DbHandle;

// The search modes.
enum SearchMode : std::int32_t {
  kModeEqual = 0,         // the entry equal to the search key (full length)
  kModePrefix = 1,        // the first entry whose first L bytes equal the key's
  kModeGreaterEqual = 2,  // the first entry not below the key
  kModeGreater = 3,       // the first entry above the key (skips an equal chain)
  kModeFirst = 4,
  kModeLast = 5,  // the last entry, its chain's last record
  kModeNext = 6,
  kModePrevious = 7,
  kModeNextEqual = 8,   // next, while equal to the search key (full length)
  kModeNextPrefix = 9,  // next, while the first L bytes equal the key's
  kModeReread = 10,
  kMaxMode = 10,
};

// A search key: 96 bytes (zero beyond `length`) and its length, 0..96.
struct SearchKey {
  const KeyBuffer* bytes;
  std::size_t length;
};

// What the header says of `key`'s tree before any page is read: 0; 17778
// when the file has no records; 17817 for a height of 0 or above 4 and 17805
// for a height of 1 while records exist.
std::int32_t TreeHeightCode(const DbHandle* h, std::size_t key);

// Modes 0..5 from the root of `key` (any other mode: 17785). Codes: 0;
// 17778 when the file has no records or nothing matches (after a mode-0
// miss the path is filled to the insertion point, see above); the height
// codes of TreeHeightCode; 17805 when the descent meets a page twice (see
// DescendTree) or, for a search by key that does not find its key, when a
// page on the path holds keys out of order (not strictly ascending, or
// outside the bounds its parents' separators set): a miss read from such
// pages is damage.
std::int32_t SearchTree(DbHandle* h, DbCursor& c, std::size_t key, std::int32_t mode, SearchKey s);

// Modes 6..9 from the cursor's current record in `key` (any other mode:
// 17785). Clears found and the pending state first. A path that is not
// valid, or belongs to another key, is re-located from `current` first (its
// codes pass through). Chained keys step within the chain before leaving it:
// mode 7 to the previous item unless on the chain's first, the others to the
// next item unless that is the first again. Codes: 0; 17779 when the file
// has no records, at either end of the tree, or when mode 8 / 9 reaches an
// entry that does not match; 17805 when the item the current one links to
// in the direction of the move (within the chain or at its end) does not
// link back to it.
std::int32_t MoveCursor(DbHandle* h, DbCursor& c, std::size_t key, std::int32_t mode, SearchKey s);

// Re-locates the cursor's `current` record in `key`: reads the record's
// first bytes (the handle's minimum record length) from the data file,
// builds its key bytes and searches them at full length; a chained key's
// chain is then walked for the record's data offset, at most page count x
// items per set page steps. On success the cursor is positioned (found,
// path_valid) with `current` taking the stored length. Codes: 0; the data
// read's (17782 deleted, 17783 changed length, ...); the search's; 17818
// when the key has no entry for the record, its chain does not hold it, or
// the chain does not come back within the bound.
std::int32_t Relocate(DbHandle* h, DbCursor& c, std::size_t key);

// The building blocks of the above, for the update code.

// How a descent chooses its child at every level.
enum class Descent { kByKey, kFirst, kLast };

// Descends `key` from its root to a leaf, filling key_in_use, depth and the
// path (kByKey: internal search at internal levels, leaf search at the
// leaf; kFirst / kLast: index 0 / count - 1 everywhere). *equal (may be
// null) tells whether the leaf holds an item equal to s at full length; the
// leaf index is then that item, else the insertion point. Clears found and
// path_valid. Codes: 0, those of TreeHeightCode, and 17805 when a child
// names a page the descent has already passed (the path is then emptied).
std::int32_t DescendTree(DbHandle* h, DbCursor& c, std::size_t key, Descent how, const KeyBuffer& s,
                         bool* equal);

// What a step along the leaf entries came to.
enum class Step {
  kMoved,    // the path stands on the next (previous) entry
  kNone,     // there is none; the path is unchanged
  kDamaged,  // a child names a page above it on the path (17805); the path
             // is emptied (depth 0, not valid)
};

// Moves the path to the next (forward) or previous leaf entry, loading the
// pages it enters.
Step StepEntry(DbHandle* h, DbCursor& c, bool forward);

// Sets `current` (and for a chained key chain_first / chain_current, at the
// chain's first item, or its last when `chain_last`) from the leaf entry the
// path stands on, and marks the cursor found and path_valid. 0, or 17805
// when the item the chain's first item names as previous does not link
// forward to it (nothing is set then).
std::int32_t TakePosition(DbHandle* h, DbCursor& c, bool chain_last);

// The key bytes of the leaf entry the path stands on (zero beyond the key
// length).
void EntryKey(DbHandle* h, const DbCursor& c, KeyBuffer& out);

}  // namespace velor::engine
