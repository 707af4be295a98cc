// The whole-file lock of an index file and the network mode.
//
// Only handles without the exclusive flag lock, and only while the process's
// network mode is on. The lock is an OFD lock over [0, 0xFFFFFFFF) (a write
// lock on a read-write handle, a read lock on a read-only one), never waited
// for in the kernel: a lock held elsewhere is retried here, 500 times 50 ms
// apart unless the environment's lock-wait callback decides otherwise. The
// locks are advisory: they bind users of this engine only.
//
// Nesting: the first level takes the OS lock and reloads the header (a
// changed change counter drops the handle's cached pages); inner levels only
// count; the last release frees the OS lock.
#pragma once

#include <cstdint>

#include "brix32.h"
#include "env.h"

namespace velor::engine {

struct DbEnvironment;
struct DbHandle;

// dbSetNetwork: sets the network mode to the low byte of `mode` while it is
// undecided; returns `mode` unchanged.
std::int32_t dbSetNetwork(std::int32_t mode);

// Whether a handle or data file opened with access `flags` takes locks
// (network mode on, not exclusive): only then may another process change the
// file while this one works on it.
inline bool FlagsTakeLocks(std::uint32_t flags) {
  return NetworkMode == 1 && (flags & DB_ACCESS_EXCLUSIVE) == 0;
}
// Whether the handle takes locks (FlagsTakeLocks of its flags).
bool TakesLocks(const DbHandle* handle);

// __dbLockFile: one more lock level (requires: the handle is open). 0, 17787
// (held elsewhere after the retries), another Windows number of the lock, or
// 17794 (the reloaded header is damaged; the level is not taken).
std::int32_t LockIndex(DbHandle* handle);
// One level less; the last releases the OS lock (a failed release returns its
// Windows number and keeps the level). 0 otherwise.
std::int32_t UnlockIndex(DbHandle* handle);
// Releases every level (temporary close).
void ReleaseAllLocks(DbHandle* handle);
// The OS lock with the retry and the callback (network mode on).
std::int32_t LockWithRetry(DbHandle* handle);

// dbLockFile / dbUnlockFile: validate and reopen the handle, then lock or
// unlock one level.
std::int32_t dbLockFile(DbHandle* handle);
std::int32_t dbUnlockFile(DbHandle* handle);
// dbLockAll: locks every open handle in slot order; at the first failure
// releases one level on every open handle and returns that code.
std::int32_t dbLockAll(DbEnvironment* env);
// dbUnlockAll: releases one level of every open handle.
std::int32_t dbUnlockAll(DbEnvironment* env);

// The lock-wait callback: installed and switched on (NULL: removed, off).
void dbSetLockWaitCallback(DbEnvironment* env, DbLockWaitCallback callback);
// Switches an installed callback on or off.
void dbSetLockWaitEnabled(DbEnvironment* env, bool on);
// The lock-support test: after each lock level, asks through a second
// descriptor whether the lock is enforced; when it is not, the process ends
// with status 2.
void dbSetCheckLocks(DbEnvironment* env, bool on);

}  // namespace velor::engine
