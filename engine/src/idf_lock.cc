/*
 * Keeps a count of lock levels on each handle above a single OS lock on the index file, so grouped
 * operations can nest. LockIndex reaches the OS through LockWithRetry, and UnlockIndex mirrors it
 * on the way down. The environment-wide calls apply the same single-level steps to handles that
 * are already open. Waiting is steered by lock_wait_callback and lock_wait_enabled, which Ask
 * reads afresh at each phase.
 */
#include "idf_lock.h"

#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "file.h"
#include "handle.h"
#include "idf_open.h"
#include "page_cache.h"
#include "util/fatal.h"

namespace velor::engine {
namespace {

constexpr std::uint16_t kAttemptsAllowed = 500;
constexpr std::uint16_t kDelayMs = 50;

std::int32_t OsLock(DbHandle* h) {
  std::uint32_t code = h->index_file.Lock();
  // Folds every refusal into kDbAccessDenied, the one value LockWithRetry retries on; another code
  // ends the wait at once.
  if (IsRefused(code)) return kDbAccessDenied;
  return static_cast<std::int32_t>(code);
}

// Whether to go on waiting: no callback goes on, an installed one switched
// off gives up uncalled, else the callback decides.
bool Ask(DbEnvironment* env, std::int32_t phase, LockWaitInfo* info) {
  if (!env->lock_wait_callback) return true;
  if (!env->lock_wait_enabled) return false;
  return env->lock_wait_callback(phase, info) != 0;
}

}  // namespace

std::int32_t dbSetNetwork(std::int32_t mode) {
  // A low byte of 0xFF stores -1 and so leaves the mode undecided; 0x101 stores 1.
  if (NetworkMode == -1) NetworkMode = static_cast<std::int8_t>(mode & 0xFF);
  return mode;
}

bool TakesLocks(const DbHandle* h) {
  return FlagsTakeLocks(h->flags);
}

std::int32_t LockWithRetry(DbHandle* h) {
  std::int32_t code = OsLock(h);
  if (code != kDbAccessDenied) return code;
  DbEnvironment* env = h->env;
  // The loop reads both limits from info on every pass, so a change made through the pointer
  // counts at once. The defaults sleep 500 x 50 ms, 25 seconds in all.
  LockWaitInfo info{h->file_name.c_str(), 0, kAttemptsAllowed, kDelayMs};
  if (!Ask(env, 1, &info)) {
    Ask(env, 3, &info);  // the callback hears the end of every wait it was asked about
    return kDbAccessDenied;
  }
  for (std::uint16_t attempt = 1; attempt <= info.attempts_allowed; ++attempt) {
    info.attempt = attempt;
    if (info.delay_ms != 0) util::SleepMs(info.delay_ms);
    code = OsLock(h);
    if (code != kDbAccessDenied) break;
    if (!Ask(env, 2, &info)) break;
    // With 65535 attempts allowed, the 16-bit counter would wrap to 0 and the loop would never
    // end.
    if (attempt == 0xFFFF) break;
  }
  Ask(env, 3, &info);
  return code;
}

std::int32_t LockIndex(DbHandle* h) {
  if (!TakesLocks(h)) return 0;
  if (h->lock_nesting == 0) {
    if (std::int32_t code = LockWithRetry(h); code != 0) return code;
    // Another process may have changed the file before the lock was granted. On failure the count
    // is still 0, so the caller has no level to give back.
    if (std::int32_t code = ReloadHeader(h); code != 0) {
      h->index_file.Unlock();
      return code;
    }
  }
  if (h->env->check_locks) {
    bool enforced = false;
    h->index_file.ProbeLock(&enforced);
    if (!enforced) DbFatalStatus2("__dbLockFile: %s, No soporta bloqueos!", h->file_name.c_str());
  }
  ++h->lock_nesting;
  return 0;
}

std::int32_t UnlockIndex(DbHandle* h) {
  if (!TakesLocks(h) || h->lock_nesting == 0) return 0;
  // From nesting 3, two calls only count down and the third reaches the OS.
  if (h->lock_nesting == 1) {
    if (std::uint32_t code = h->index_file.Unlock(); code != 0)
      return static_cast<std::int32_t>(code);
  }
  --h->lock_nesting;
  return 0;
}

void ReleaseAllLocks(DbHandle* h) {
  // One Unlock is enough for any depth, because nested levels never took the OS lock again.
  if (h->lock_nesting > 0 && h->index_file.is_open()) h->index_file.Unlock();
  h->lock_nesting = 0;
}

std::int32_t dbLockFile(DbHandle* handle) {
  DbEnvironment* env = ValidateHandle(handle);
  if (std::int32_t code = EnsureOpen(handle); code != 0) return code;
  return SetResult(env, LockIndex(handle));
}

namespace {

// An exclusive handle takes no lock; its unlock is where a caller that
// grouped operations gets them written out.
void WriteOutIfExclusive(DbHandle* h) {
  if (h->flags & DB_ACCESS_EXCLUSIVE) WriteOut(h);
}

}  // namespace

std::int32_t dbUnlockFile(DbHandle* handle) {
  DbEnvironment* env = ValidateHandle(handle);
  if (std::int32_t code = EnsureOpen(handle); code != 0) return code;
  WriteOutIfExclusive(handle);
  return SetResult(env, UnlockIndex(handle));
}

std::int32_t dbUnlockAll(DbEnvironment* env) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return kDbNotAllowed;
  for (DbHandle* h : e->handles) {
    if (!h || !h->open) continue;
    WriteOutIfExclusive(h);
    UnlockIndex(h);
  }
  return SetResult(e, 0);
}

std::int32_t dbLockAll(DbEnvironment* env) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return kDbNotAllowed;
  for (DbHandle* h : e->handles) {
    if (!h || !h->open) continue;
    if (std::int32_t code = LockIndex(h); code != 0) {
      dbUnlockAll(e);
      // Set after dbUnlockAll, which leaves 0 as the result.
      return SetResult(e, code);
    }
  }
  return SetResult(e, 0);
}

void dbSetLockWaitCallback(DbEnvironment* env, DbLockWaitCallback callback) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return;
  e->lock_wait_callback = callback;
  // Without a callback this flag has no effect: Ask tests the callback first and goes on waiting.
  e->lock_wait_enabled = callback != nullptr;
}

void dbSetLockWaitEnabled(DbEnvironment* env, bool on) {
  DbEnvironment* e = RequireEnv(env);
  if (e) e->lock_wait_enabled = on;
}

void dbSetCheckLocks(DbEnvironment* env, bool on) {
  DbEnvironment* e = RequireEnv(env);
  if (e) e->check_locks = on;
}

}  // namespace velor::engine
