/*
 * Sets up and tears down environments, resolves the pointers callers pass in, and maintains the
 * open-addressed index over the page cache. dbAllocEnv builds an environment with room reserved
 * but no cache nodes; AddCacheNode makes those one at a time and widens the index as they come. A
 * null pointer resolves to one process-wide default environment, made on demand by dbStartup,
 * while other pointers must be found in the registry of live objects. Teardown goes through
 * dbFreeEnv, which the exit routine also uses for the default environment.
 */
#include "env.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "codes.h"
#include "dtf_io.h"
#include "fatal.h"
#include "handle.h"
#include "registry.h"
#include "util/open_retry.h"

namespace velor::engine {

std::int32_t NetworkMode = -1;

namespace {

DbEnvironment* g_default = nullptr;
CloseOldestFn g_close_oldest = nullptr;
CloseAllFn g_close_all = nullptr;
bool g_exit_registered = false;
bool g_exiting = false;
int g_alloc_countdown = 0;

void CallCloseOldest() {
  if (g_close_oldest) g_close_oldest();
}

void ExitRoutine() {
  // Set before anything is freed: a fatal error during the teardown then ends the process at once
  // instead of entering std::exit a second time.
  g_exiting = true;
  if (g_default) {
    DbEnvironment* env = g_default;
    velor::engine::dbFreeEnv(env);
    g_default = nullptr;
  }
}

// Frees handles left in the environment; the index layer replaces this with
// its close of every handle.
void FreeRemainingHandles(DbEnvironment* env) {
  for (DbHandle*& h : env->handles) {
    if (h) FreeHandle(h);
  }
}

}  // namespace

void ArmAllocFailure(int nth) {
  g_alloc_countdown = nth > 0 ? nth : 0;
}

bool AllocationFails() {
  if (g_alloc_countdown == 0) return false;
  // Armed with 3, two calls return false, the third returns true and leaves the count at 0, which
  // disarms it.
  return --g_alloc_countdown == 0;
}

bool ProcessExiting() {
  return g_exiting;
}
void MarkProcessExiting() {
  g_exiting = true;
}

void SetCloseOldest(CloseOldestFn fn) {
  g_close_oldest = fn;
}
void SetCloseAll(CloseAllFn fn) {
  g_close_all = fn;
}

void dbCloseAll(DbEnvironment* env) {
  if (g_close_all)
    g_close_all(env);
  else
    FreeRemainingHandles(env);
}

void PageIndex::Reserve(std::size_t nodes) {
  // The emptiness test makes even a request for 0 nodes build a table, since look-ups index the
  // array without checking that it exists.
  if (nodes <= room_ && !entries_.empty()) return;
  std::size_t capacity = 4;
  int bits = 2;
  // Smallest power of two that stays at most half full: 16 nodes give capacity 32 and bits 5, so
  // the shift of 59 keeps the top five bits of the hashed key.
  while (capacity < 2 * nodes) {
    capacity *= 2;
    ++bits;
  }
  std::vector<Entry> old(capacity);  // may throw: nothing changed yet
  old.swap(entries_);
  mask_ = capacity - 1;
  shift_ = 64 - bits;
  room_ = nodes;
  for (const Entry& e : old)
    if (e.key != 0) Put(e.key, e.node);
}

// The probe ends only because the table keeps empty entries, so callers must reserve room first. A
// key already present has its node overwritten.
void PageIndex::Put(std::uint64_t key, CacheNode* node) {
  std::size_t i = Home(key);
  while (entries_[i].key != 0 && entries_[i].key != key) i = (i + 1) & mask_;
  entries_[i] = Entry{key, node};
}

void PageIndex::Erase(std::uint64_t key) {
  std::size_t i = Home(key);
  while (entries_[i].key != key) {
    if (entries_[i].key == 0) return;
    i = (i + 1) & mask_;
  }
  // Backward shift: every later entry of the probe run whose home does not
  // lie between the hole and itself moves into the hole, so no look-up
  // stops early at it.
  for (std::size_t j = i;;) {
    j = (j + 1) & mask_;
    if (entries_[j].key == 0) break;
    const std::size_t home = Home(entries_[j].key);
    // The second form handles a probe run that wraps past the array's end. With 32 entries, the
    // hole at 30 and j at 1, an entry with home 31 stays, while one with home 30 moves into the
    // hole.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    entries_[i] = entries_[j];
    i = j;
  }
  entries_[i] = Entry{};
}

std::int32_t dbAllocEnv(DbEnvironment** out, std::int32_t cache_slots, std::int32_t /*reserved*/) {
  if (out == nullptr) return 0;
  // An undecided mode becomes on with the first environment; a 0 set beforehand is kept.
  if (NetworkMode == -1) NetworkMode = 1;
  if (cache_slots <= 0 || cache_slots > kMaxCacheSlots) cache_slots = kDefaultCacheSlots;
  // Both lists get half the slots, so 33 becomes 34 and each list holds 17. The upper limit is
  // itself even, so rounding cannot pass it.
  if (cache_slots % 2 != 0) ++cache_slots;

  std::unique_ptr<DbEnvironment> env;
  try {
    if (AllocationFails()) return kDbNoMemory;
    env = std::make_unique<DbEnvironment>();
    for (int i = 0; i < 3; ++i) {
      if (AllocationFails()) return kDbNoMemory;
      env->work_buffers[i] = std::make_unique<std::uint8_t[]>(kPageBufferSize);
      env->work_pages[i] = WorkPage{0, env->work_buffers[i].get()};
    }
    if (AllocationFails()) return kDbNoMemory;
    // AddCacheNode relies on this reservation: lists and index hold raw pointers to nodes, which a
    // reallocation would leave dangling.
    env->nodes.reserve(static_cast<std::size_t>(cache_slots));
    env->cache_index.Reserve(std::min(16, cache_slots));  // grows with the nodes
  } catch (const std::bad_alloc&) {
    return kDbNoMemory;
  }
  env->cache_slots = cache_slots;
  env->protected_list.maximum = cache_slots / 2;
  env->protected_list.tag = kProtectedTag;
  env->probation_list.maximum = cache_slots / 2;
  env->probation_list.tag = kProbationTag;
  RegisterLive(LiveKind::kEnvironment, env.get());
  *out = env.release();
  return 0;
}

CacheNode* AddCacheNode(DbEnvironment* env) {
  const std::size_t used = env->nodes.size();
  if (used >= static_cast<std::size_t>(env->cache_slots) || AllocationFails()) return nullptr;
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kPageBufferSize]());
  if (!buffer) return nullptr;
  try {
    // Room doubles, so the index is rebuilt a few times as the cache fills.
    if (used + 1 > env->cache_index.room())
      env->cache_index.Reserve(std::min<std::size_t>(std::max<std::size_t>(16, 2 * used),
                                                     env->cache_slots));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  CacheNode& node = env->nodes.emplace_back();  // reserved: never moves the others
  node.index = static_cast<int>(used);
  node.buffer = std::move(buffer);
  return &node;
}

std::int32_t EnsureCacheNode(DbEnvironment* env) {
  if (!env->nodes.empty()) return 0;
  return AddCacheNode(env) ? 0 : kDbNoMemory;
}

void dbFreeEnv(DbEnvironment* env) {
  if (!IsLive(LiveKind::kEnvironment, env)) return;
  // Handles go first, while the data-file slots they use are still open; the loop then deals with
  // slots still in use.
  dbCloseAll(env);
  for (DtfSlot& slot : env->dtf_slots) {
    if (slot.use_count == 0) continue;
    // Dirty blocks exist only in the data cache, so they must reach the file before it is closed.
    DtfWriteBack(&slot);
    UnregisterLive(LiveKind::kDtfSlot, &slot);
    slot.file.Close();
  }
  UnregisterLive(LiveKind::kEnvironment, env);
  if (env == g_default) g_default = nullptr;
  delete env;
}

DbEnvironment* DefaultEnv() {
  return g_default;
}

std::int32_t dbStartup(std::int32_t slots, std::int32_t /*flag*/) {
  if (g_default) return 0;
  DbEnvironment* env = nullptr;
  std::int32_t code = velor::engine::dbAllocEnv(&env, slots, 0);
  if (code != 0) return code;
  g_default = env;
  util::SetTooManyFilesHook(CallCloseOldest);
  // The default environment can be freed and started again, but the exit routine must be
  // registered just once.
  if (!g_exit_registered) {
    g_exit_registered = true;
    std::atexit(ExitRoutine);
  }
  return 0;
}

DbEnvironment* ResolveEnv(DbEnvironment* env) {
  if (env == nullptr) {
    if (!g_default) dbStartup(0, 0);
    return g_default;
  }
  return IsLive(LiveKind::kEnvironment, env) ? env : nullptr;
}

DbEnvironment* RequireEnv(DbEnvironment* env) {
  DbEnvironment* e = ResolveEnv(env);
  // Only a null argument is fatal here; an unknown pointer yields nullptr, which callers have to
  // check.
  if (!e && env == nullptr) DbFatal(nullptr, kDbNotAllowed, "Libreria no iniciada\n");
  return e;
}

std::int32_t dbGetErrCode(DbEnvironment* env) {
  DbEnvironment* e = ResolveEnv(env);
  return e ? e->last_error : 0;
}

std::int32_t dbGetErrorDetail(DbEnvironment* env, std::uint16_t* detail) {
  DbEnvironment* e = ResolveEnv(env);
  if (!e) {
    if (detail) *detail = 0;
    return 0;
  }
  if (detail) *detail = e->error_detail;
  // Cleared even when the caller passes no place for it, so a second call reports detail 0 with
  // the same last error.
  e->error_detail = 0;
  return e->last_error;
}

void dbGetCacheStats(DbEnvironment* env, std::int32_t* slots, std::uint32_t* hits,
                     std::uint32_t* misses) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return;
  // The configured capacity after rounding, not the number of nodes made so far.
  if (slots) *slots = e->cache_slots;
  if (hits) *hits = e->cache_hits;
  if (misses) *misses = e->cache_misses;
}

void dbSetUserData(DbEnvironment* env, std::uint32_t value) {
  DbEnvironment* e = RequireEnv(env);
  if (e) e->user_data = value;
}

}  // namespace velor::engine
