// The engine frame: environments, index handles and the process-wide state
// that every exported operation shares.
//
// An environment owns its handle slots, its data-file slots, its work pages,
// its page cache and the last error. Every environment, handle and data-file
// slot that enters an export is first looked up in the registry of live
// objects (registry.h), so a stale or foreign pointer is never dereferenced.
//
// Not thread-safe: an environment and its handles belong to one thread at a
// time; the process-wide state is shared by all environments unguarded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brix32.h"
#include "codes.h"
#include "data_cache.h"
#include "dtf_slot.h"

namespace velor::engine {

struct DbHandle;
class PageStage;

inline constexpr int kMaxHandles = 256;
inline constexpr int kMaxDtfSlots = 256;
// Work pages and cache buffers hold the largest page size.
inline constexpr std::size_t kPageBufferSize = 4096;
inline constexpr std::size_t kIdfHeaderSize = 845;
inline constexpr std::size_t kVerifyBufferSize = 64504;
inline constexpr int kDefaultCacheSlots = 32;
inline constexpr int kMaxCacheSlots = 4096;
inline constexpr std::size_t kSpareStagePages = 16;
inline constexpr std::uint16_t kNoPage = 0xFFFF;
inline constexpr std::uint32_t kHandleMarker = 0x73737373;

// Cache list tags.
inline constexpr std::uint8_t kProtectedTag = 1;
inline constexpr std::uint8_t kProbationTag = 2;

// One index page being read or edited by an operation.
struct WorkPage {
  std::uint16_t page = 0;        // page number it holds
  std::uint8_t* data = nullptr;  // one of the environment's work buffers
};

// One slot of the page cache, made when the slot is first used.
struct CacheNode {
  int index = 0;                           // place in the environment's node array
  DbHandle* owner = nullptr;               // nullptr while free
  std::uint16_t page = kNoPage;            // kNoPage while free
  std::unique_ptr<std::uint8_t[]> buffer;  // kPageBufferSize bytes
  CacheNode* next = nullptr;               // towards the tail of its list
  CacheNode* prev = nullptr;               // towards the head
  bool dirty = false;                      // differs from the file (exclusive handles)
  std::uint8_t tag = 0;                    // list it is in: kProtectedTag, kProbationTag, 0 none
  // Keys (bit k for key k) whose order the search code found sound in this
  // page's bytes; cleared whenever the bytes change or the node is reused.
  std::uint8_t keys_in_order = 0;
};

// The cache's nodes in use by (owner, page) key: an open-addressed table
// with linear probing, at most half full, so a look-up is one or two reads
// of one array. Key 0 marks an empty entry (an owner is never null).
class PageIndex {
 public:
  // Room for `nodes` entries, those present kept; throws std::bad_alloc
  // (and then stays as it was).
  void Reserve(std::size_t nodes);
  CacheNode* Find(std::uint64_t key) const {
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      const Entry& e = entries_[i];
      if (e.key == key) return e.node;
      if (e.key == 0) return nullptr;
    }
  }
  // Adds or replaces the entry of `key` (requires: key != 0, fewer entries
  // than reserved for).
  void Put(std::uint64_t key, CacheNode* node);
  void Erase(std::uint64_t key);
  std::size_t room() const { return room_; }

 private:
  struct Entry {
    std::uint64_t key = 0;
    CacheNode* node = nullptr;
  };
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  std::vector<Entry> entries_;
  std::size_t mask_ = 0;
  int shift_ = 63;
  std::size_t room_ = 0;  // entries reserved for
};

// A cache list; the head is the most recently used node.
struct CacheList {
  CacheNode* head = nullptr;
  CacheNode* tail = nullptr;
  int count = 0;
  int maximum = 0;  // half the cache slots
  std::uint8_t tag = 0;
};

// A collation table registered under a name.
struct SortSequence {
  std::string name;  // own copy
  std::array<std::uint8_t, 256> table{};
};

// The environment (one block, owned by whoever created it).
struct DbEnvironment {
  std::int32_t last_error = 0;     // last result of any operation on this environment
  std::uint16_t error_detail = 0;  // key that made the last insert fail (counter keys)
  // The latest 17784 of this environment came from an index file that holds
  // the most pages its page numbers can name (kDbIndexFull), not from a full
  // disk; the text of 17784 says so (dbGetErrMsg).
  bool index_full = false;
  // The record file that the last open of an index file (dbOpenFile or a
  // reopen on use) failed on; empty when that open failed on the index file,
  // or succeeded.
  std::string failed_dtf_path;

  // Scratch pages of one operation; the third also buffers record reads that
  // build keys, and file creation.
  std::array<std::unique_ptr<std::uint8_t[]>, 3> work_buffers;
  std::array<velor::engine::WorkPage, 3> work_pages;

  bool check_locks = false;                       // dbSetCheckLocks
  bool check_data = false;                        // dbSetCheckData: read back every data write
  std::unique_ptr<std::uint8_t[]> verify_buffer;  // kVerifyBufferSize while check_data

  // Page cache.
  int cache_slots = 0;  // even, 2..4096
  // The slots used so far, in array order: a slot gets its node, with its
  // page buffer, when it is first used (AddCacheNode), so a large cache
  // costs its memory only as it fills. Room for every slot is reserved, so
  // a node never moves; a slot not used yet counts as free (no owner,
  // page kNoPage).
  std::vector<velor::engine::CacheNode> nodes;
  // The nodes in use by owner and page (CacheKey), so that a look-up does not
  // walk the lists; room grows with the nodes.
  velor::engine::PageIndex cache_index;
  // The node ViewPage gave last: a walk mostly asks for the same page again
  // (the node is checked to still hold that page before it is taken).
  velor::engine::CacheNode* last_view = nullptr;
  std::uint32_t cache_hits = 0;
  std::uint32_t cache_misses = 0;
  velor::engine::CacheList protected_list;
  velor::engine::CacheList probation_list;
  // While an update operation runs: takes its handle's page puts and serves
  // them back to its gets, out of the cache (see page_cache.h).
  velor::engine::PageStage* page_stage = nullptr;
  // Page buffers of finished operation units, kept for the next one (at most
  // kSpareStagePages; each kPageBufferSize bytes).
  std::vector<std::unique_ptr<std::uint8_t[]>> spare_stage_pages;

  int sort_count = 0;  // 0..2
  std::array<velor::engine::SortSequence, 2> sort_sequences;

  std::array<DbHandle*, velor::engine::kMaxHandles> handles{};  // nullptr when free
  std::uint32_t closed_by_oldest = 0;                           // handles closed by dbCloseOldest

  // Open handles, the head opened (or reopened) longest ago.
  DbHandle* open_head = nullptr;
  DbHandle* open_tail = nullptr;

  std::array<DtfSlot, velor::engine::kMaxDtfSlots> dtf_slots;
  // Blocks of the data files that no other process can change (dtf_io.h),
  // and the buffer its reads of several blocks go through.
  velor::engine::DataCache data_cache;
  std::vector<std::uint8_t> data_scratch;
  // What a write-back of dirty blocks goes through (a read may be using
  // data_scratch when a block it takes in makes room by writing back).
  std::vector<std::uint8_t> write_back_run;
  std::vector<std::uint32_t> write_back_blocks;

  DbLockWaitCallback lock_wait_callback = nullptr;
  bool lock_wait_enabled = false;

  std::uint32_t user_data = 0;  // dbSetUserData; read by nothing in the engine
};

// Process-wide: -1 undecided, 0 off, 1 on.
extern std::int32_t NetworkMode;

// dbAllocEnv: see brix32.h. Allocation failures (also those armed through
// ArmAllocFailure) give 17777 with nothing left allocated. The cache slots'
// nodes and page buffers are not made here but when each slot is first used
// (AddCacheNode).
std::int32_t dbAllocEnv(DbEnvironment** out, std::int32_t cache_slots, std::int32_t reserved);
// Makes the node of the first slot not used yet, with its page buffer, free
// (no owner, page kNoPage, in no list). nullptr when every slot has its node
// or the memory cannot be had (also an allocation failure armed through
// ArmAllocFailure); the cache is then as it was.
CacheNode* AddCacheNode(DbEnvironment* env);
// Makes sure the cache has a node, so that a page can always be cached (by
// taking a node from the lists when no further one can be made): 0, or 17777
// when the first cannot be made.
std::int32_t EnsureCacheNode(DbEnvironment* env);
// dbFreeEnv: closes the handles, frees the data-file slots, the cache and
// everything else the environment owns. NULL or an unknown pointer: nothing.
void dbFreeEnv(DbEnvironment* env);
// dbGetErrCode: last error of `env` (NULL: the default environment, created
// when needed; 0 when none can be made, or for an unknown pointer).
std::int32_t dbGetErrCode(DbEnvironment* env);
// dbGetErrorDetail: stores the detail in *detail (0 without an environment),
// clears it and returns the last error.
std::int32_t dbGetErrorDetail(DbEnvironment* env, std::uint16_t* detail);
// dbGetCacheStats: the cache's slot count, hits and misses (outs may be NULL).
void dbGetCacheStats(DbEnvironment* env, std::int32_t* slots, std::uint32_t* hits,
                     std::uint32_t* misses);
void dbSetUserData(DbEnvironment* env, std::uint32_t value);

// dbStartup: creates the default environment (`slots` 0 gives 32), installs
// the too-many-open-files hook and registers the exit routine that frees it.
// 0 at once when it exists.
std::int32_t dbStartup(std::int32_t slots, std::int32_t flag);
// The default environment, or nullptr when it was not made yet.
DbEnvironment* DefaultEnv();

// Environment resolution: `env` when live, the default one for NULL (created
// on demand). nullptr when NULL cannot be resolved or `env` is not live.
DbEnvironment* ResolveEnv(DbEnvironment* env);
// As ResolveEnv, for operations that must have an environment: a failed
// creation of the default one is fatal ("Libreria no iniciada", 17785).
DbEnvironment* RequireEnv(DbEnvironment* env);

// Stores `code` as the last error of `env` (when non-null) and returns it;
// kDbIndexFull is stored and returned as 17784, and every 17784 notes its
// cause (DbEnvironment::index_full).
inline std::int32_t SetResult(DbEnvironment* env, std::int32_t code) {
  const bool index_full = code == kDbIndexFull;
  if (index_full) code = kDbDiskFull;
  if (env) {
    env->last_error = code;
    if (code == kDbDiskFull) env->index_full = index_full;
  }
  return code;
}

// The too-many-open-files hook installed by dbStartup. The index layer sets
// it to dbCloseOldest; it starts as nullptr (no hook).
using CloseOldestFn = void (*)();
void SetCloseOldest(CloseOldestFn fn);

// Closes every handle of `env` (dbCloseAll). Until the index layer provides
// the real close, handles are unregistered and freed.
using CloseAllFn = void (*)(DbEnvironment* env);
void SetCloseAll(CloseAllFn fn);
void dbCloseAll(DbEnvironment* env);

// Test seam for allocations of the frame: the `nth` allocation from now fails
// (0 disarms).
void ArmAllocFailure(int nth);
// True when the armed allocation failure hits this allocation.
bool AllocationFails();

// Whether the process is exiting (the exit routine has started, or a fatal
// diagnostic is ending it).
bool ProcessExiting();
void MarkProcessExiting();

}  // namespace velor::engine
