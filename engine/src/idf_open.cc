/*
 * Moves index handles between open, temporarily closed and freed, keeping the OS files, the header
 * buffer and the environment's list of open handles in step. dbOpenFile creates the handle and
 * runs OpenSteps, which opens the index file, checks its header, opens the record file and only
 * then links the handle in. EnsureOpen runs the same steps later without a specification.
 * TempClose writes out, closes and unlinks but leaves the handle reusable, and dbCloseFile goes on
 * to free it. Failures after the index file has been opened pass through FailOpen, which closes
 * what was opened so far.
 */
#include "idf_open.h"

#include <cstring>
#include <new>

#include "codes.h"
#include "dtf.h"
#include "dtf_format.h"
#include "env.h"
#include "file.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_lock.h"
#include "page_cache.h"
#include "winerror/winerror.h"

namespace velor::engine {
namespace {

void CloseAllHandles(DbEnvironment* env) {
  for (DbHandle* h : env->handles)
    if (h) dbCloseFile(h);
}

// Installed at load so that the frame's close-all and too-many-files hooks
// reach the index layer.
const bool g_hooks = (SetCloseAll(CloseAllHandles), SetCloseOldest(dbCloseOldest), true);

// Adds at the tail, so open_head is the handle opened longest ago, the one dbCloseOldest takes. A
// reopened handle counts as newest again.
void AppendOpen(DbHandle* h) {
  DbEnvironment* env = h->env;
  h->prev_open = env->open_tail;
  h->next_open = nullptr;
  if (env->open_tail)
    env->open_tail->next_open = h;
  else
    env->open_head = h;
  env->open_tail = h;
}

// Requires a linked handle: with both links null on an unlinked one, head and tail would be
// cleared and the whole list lost. TempClose gets here only for open handles.
void UnlinkOpen(DbHandle* h) {
  DbEnvironment* env = h->env;
  if (h->prev_open)
    h->prev_open->next_open = h->next_open;
  else
    env->open_head = h->next_open;
  if (h->next_open)
    h->next_open->prev_open = h->prev_open;
  else
    env->open_tail = h->prev_open;
  h->prev_open = h->next_open = nullptr;
}

// 17811 unless the file specification matches the header on the compared fields.
std::int32_t CompareSpec(const idf::Header& header, const DbFileSpec& spec) {
  // The kMaxKeys test bounds the loop over spec.keys even when header and specification agree on a
  // larger count. Record length and sort name take no part in the comparison.
  if (spec.page_size != header.page_size() || spec.key_count != header.key_count() ||
      spec.key_count > idf::kMaxKeys)
    return kDbSpecMismatch;
  for (std::size_t k = 0; k < spec.key_count; ++k) {
    const DbKeyDescriptor& want = spec.keys[k];
    idf::KeyDesc have = header.key(k);
    if (want.part_count != have.part_count() || want.part_count > std::int16_t{idf::kMaxParts} ||
        want.flags != have.flags())
      return kDbSpecMismatch;
    for (std::size_t i = 0; i < have.part_count(); ++i) {
      idf::KeyPartValue p = have.part(i);
      const DbKeyPart& w = want.parts[i];
      if (w.offset != p.offset || w.length != p.length || w.type != p.type) return kDbSpecMismatch;
    }
  }
  return 0;
}

// Reads and checks the header into the handle's buffer.
std::int32_t LoadVerifiedHeader(DbHandle* h, const DbFileSpec* spec, bool first) {
  // Read into a local buffer, so the handle's own header stays as it was until every check has
  // passed.
  std::uint8_t fresh[idf::kHeaderSize];
  if (std::int32_t code = ReadHeaderIfPresent(h, fresh); code != 0) return code;
  idf::Header header(fresh);
  // Only a first open may conclude that the file is no index; on a reopen the same finding counts
  // as damage.
  if (!header.signature_ok()) return first ? kDbNotIdf : kDbIdfDamaged;
  if (!idf::HeaderLayoutValid(fresh)) return kDbIdfDamaged;
  std::uint64_t length = 0;
  if (std::int32_t code = CheckIndexLength(h, fresh, &length); code != 0) return code;
  // The length can be relied on later only when no other process can change the file, which needs
  // exclusive access.
  h->length_known = (h->flags & DB_ACCESS_EXCLUSIVE) != 0;
  h->length = length;
  if (first && spec) {
    if (std::int32_t code = CompareSpec(header, *spec); code != 0) return code;
  }
  std::memcpy(h->header.get(), fresh, idf::kHeaderSize);
  h->header_dirty = false;
  // The cursor's path was recorded against the old tree. An unchanged counter lets the path
  // survive a temporary close.
  if (header.change_counter() != h->change_counter) {
    h->change_counter = header.change_counter();
    h->cursor.path_valid = false;
  }
  return 0;
}

// Undoes a partial open. The handle is not in the open list yet, so nothing is unlinked; its
// header buffer stays allocated and the next OpenSteps reuses it.
std::int32_t FailOpen(DbHandle* h, std::int32_t code) {
  if (h->dtf) {
    dtfCloseFile(h->dtf);
    h->dtf = nullptr;
  }
  ForgetIndexMap(h);
  h->index_file.Close();
  return SetResult(h->env, code);
}

// The same for a failure in the record file `path`, which the environment
// keeps to name it (dbGetErrDtfPath).
std::int32_t FailOpenAtData(DbHandle* h, const std::string& path, std::int32_t code) {
  try {
    h->env->failed_dtf_path = path;
  } catch (const std::bad_alloc&) {
    h->env->failed_dtf_path.clear();  // the code still tells what failed
  }
  return FailOpen(h, code);
}

// The open steps; `first` adds the verification against the file specification.
std::int32_t OpenSteps(DbHandle* h, const DbFileSpec* spec, bool first) {
  DbEnvironment* env = h->env;
  env->last_error = 0;
  if (h->open) return 0;
  env->failed_dtf_path.clear();
  // TempClose frees this buffer, so a reopen allocates it again.
  if (!h->header) {
    h->header.reset(new (std::nothrow) std::uint8_t[idf::kHeaderSize]());
    if (!h->header) return SetResult(env, kDbNoMemory);
  }
  std::uint32_t err = 0;
  std::string path = ResolveFilePath(h->directory + h->file_name, &err);
  if (err != 0) return SetResult(env, static_cast<std::int32_t>(err));
  // These helpers return 0 for yes. Asking them before the open gives a missing file and missing
  // rights their own codes.
  if (FileExists(path) != 0) return SetResult(env, kDbNoIdfFile);
  if (FileReadable(path) != 0) return SetResult(env, kDbNoReadRights);
  if ((h->flags & DB_ACCESS_READWRITE) && FileWritable(path) != 0)
    return SetResult(env, kDbNoWriteRights);
  if (std::uint32_t code = h->index_file.OpenExisting(path, h->flags, true); code != 0)
    return SetResult(env, MapOpenError(code));

  // A newly opened file holds no lock. The one taken below for the header is not counted as a
  // level and is released before the steps go on.
  h->lock_nesting = 0;
  const bool shared = (h->flags & DB_ACCESS_SHARED) != 0;
  if (shared) {
    // From here on every handle without the exclusive flag takes locks, whatever dbSetNetwork
    // chose before.
    NetworkMode = 1;
    // With a callback installed, Ask now says no and the first open tries the lock just once. With
    // none installed, the full retry still runs.
    if (first) dbSetLockWaitEnabled(env, false);
    std::int32_t code = LockWithRetry(h);
    if (first) dbSetLockWaitEnabled(env, true);
    if (code != 0) return FailOpen(h, code);
  }
  std::int32_t code = LoadVerifiedHeader(h, spec, first);
  // Released before the code is looked at, so both outcomes free it. Later operations lock again
  // through LockIndex, which reloads the header.
  if (shared) h->index_file.Unlock();
  if (code != 0) return FailOpen(h, code);

  idf::Header header(h->header.get());
  // Finds the furthest end of any key part, the shortest record that holds every key whole. Parts
  // at offset 0 length 10 and offset 24 length 6 give max(10, 30) = 30.
  std::uint16_t min_length = 0;
  for (std::size_t k = 0; k < header.key_count(); ++k) {
    idf::KeyDesc key = header.key(k);
    for (std::size_t i = 0; i < key.part_count(); ++i) {
      idf::KeyPartValue p = key.part(i);
      min_length =
          std::max<std::uint16_t>(min_length, static_cast<std::uint16_t>(p.offset + p.length));
    }
  }
  h->min_record_length = min_length;
  const DtfOps* ops = DtfOpsForType(header.dtf_type());
  if (!ops) return FailOpen(h, kDbBadDtfType);
  // Records that the caller keeps in a record file cannot be read through
  // an index that says there is none: its type is damaged.
  if (h->keyed_records && header.dtf_type() == kDtfTypeNone) return FailOpen(h, kDbIdfDamaged);
  h->ops = *ops;
  if (header.dtf_type() != 4) {
    std::string data = ResolveFilePath(h->directory + header.dtf_name(), &err);
    // If resolving failed there is no resolved path to report, so the joined directory and name
    // are kept instead.
    if (err != 0 || FileExists(data) != 0)
      return FailOpenAtData(h, err != 0 ? h->directory + header.dtf_name() : data, kDbNoDtfFile);
    DtfSlot* slot = nullptr;
    if (std::int32_t c = dtfOpenFile(env, data.c_str(), &slot, h->flags); c != 0)
      return FailOpenAtData(h, data, c);
    // Stored only after success, so a failed data-file open leaves FailOpen no slot to close.
    h->dtf = slot;
    // Nobody else can open the pair meanwhile: the data file is written back
    // with the handle's index pages.
    if ((h->flags & DB_ACCESS_EXCLUSIVE) && (h->flags & DB_ACCESS_READWRITE))
      slot->write_back = true;
  }
  // Linked after the last step that can fail. Until then dbCloseOldest cannot pick this half-open
  // handle, even if it is called during the data-file open.
  AppendOpen(h);
  h->open = true;
  return SetResult(env, 0);
}

std::int32_t TempClose(DbHandle* h) {
  DbEnvironment* env = h->env;
  env->last_error = 0;
  if (!h->open) return 0;
  // The data file's blocks, the pages and the header reach the files first.
  WriteOut(h);
  if (h->dtf) {
    // A failure stops here with the handle still open and linked, its index file and header kept,
    // so the close can be called again.
    if (std::int32_t code = dtfCloseFile(h->dtf); code != 0) return SetResult(env, code);
    h->dtf = nullptr;
  }
  DropPages(h);
  // Must precede Close, since ReleaseAllLocks unlocks only while the index file is open.
  ReleaseAllLocks(h);
  ForgetIndexMap(h);
  h->index_file.Close();
  h->open = false;
  h->header.reset();
  UnlinkOpen(h);
  return SetResult(env, 0);
}

}  // namespace

// The path db\main\cust.idf gives directory db/main/ and name cust.idf. Without a slash the
// directory is empty; a null path or a trailing slash gives an empty name, which dbOpenFile
// refuses.
void SplitIndexPath(const char* path, std::string* directory, std::string* name) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    directory->clear();
    *name = p;
  } else {
    *directory = p.substr(0, slash + 1);
    *name = p.substr(slash + 1);
  }
}

std::int32_t EnsureOpen(DbHandle* h) {
  if (h->open) return 0;
  return OpenSteps(h, nullptr, false);
}

DbEnvironment* EnterFileOperation(DbHandle* handle, std::int32_t* code) {
  DbEnvironment* env = ValidateHandle(handle);
  *code = EnsureOpen(handle);
  return *code == 0 ? env : nullptr;
}

DbHandle* dbOpenFile(DbEnvironment* env, const char* index_path, const char* /*data_path*/,
                     const DbFileSpec* spec, std::uint32_t flags) {
  (void)g_hooks;
  DbEnvironment* e = ResolveEnv(env);
  if (!e) return nullptr;
  e->failed_dtf_path.clear();
  if (!AccessFlagsValid(flags)) {
    SetResult(e, kDbBadAccess);
    return nullptr;
  }
  std::int32_t code = 0;
  DbHandle* h = NewHandle(e, &code);
  if (!h) {
    SetResult(e, code);
    return nullptr;
  }
  h->search_key.fill(0);
  h->search_key_length = 0;
  h->flags = flags;
  // Remembered on the handle because a reopen has no specification, yet OpenSteps still has to
  // refuse an index without a record file.
  h->keyed_records = spec && spec->keyed_records != 0;
  if (!index_path) code = kDbNotAllowed;
  if (code == 0) {
    // Callers get codes, so running out of memory while copying the names is turned into one here.
    try {
      SplitIndexPath(index_path, &h->directory, &h->file_name);
    } catch (const std::bad_alloc&) {
      code = kDbNoMemory;
    }
  }
  if (code == 0 && (h->file_name.empty() || h->file_name.size() > idf::kMaxNameLength))
    code = kDbNoIdfFile;
  if (code == 0) code = OpenSteps(h, spec, true);
  // A refused lock or share is no failure: the handle is kept unopened and EnsureOpen tries again
  // at its next use. Any other code frees the handle.
  if (code != 0 && code != kDbAccessDenied) {
    FreeHandle(h);
    SetResult(e, code);
    return nullptr;
  }
  SetResult(e, 0);
  return h;
}

const char* dbGetErrDtfPath(DbEnvironment* env) {
  DbEnvironment* e = ResolveEnv(env);
  if (!e || e->failed_dtf_path.empty()) return nullptr;
  return e->failed_dtf_path.c_str();
}

std::int32_t dbTempCloseFile(DbHandle* handle) {
  if (!handle) return 0;
  ValidateHandle(handle);
  return TempClose(handle);
}

std::int32_t dbCloseFile(DbHandle* handle) {
  if (!handle) return 0;
  DbEnvironment* env = ValidateHandle(handle);
  env->last_error = 0;
  if (handle->open) {
    // When the temporary close fails the handle is not freed, so it stays valid for the caller.
    if (std::int32_t code = TempClose(handle); code != 0) return code;
  }
  FreeHandle(handle);
  return SetResult(env, 0);
}

std::int32_t dbTempCloseAll(DbEnvironment* env) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return kDbNotAllowed;
  std::int32_t result = 0;
  for (DbHandle* h : e->handles)
    if (h && h->open) {
      // Goes on past a failure so the remaining handles are closed too, and keeps the first code.
      // It is set after the loop because each TempClose resets last_error.
      if (std::int32_t code = TempClose(h); code != 0 && result == 0) result = code;
    }
  return SetResult(e, result);
}

void dbCloseOldest() {
  DbEnvironment* env = DefaultEnv();
  if (!env || !env->open_head) return;
  // Counts the attempt before the close, whose result is not looked at.
  ++env->closed_by_oldest;
  TempClose(env->open_head);
}

std::int32_t dbExistFile(const char* path) {
  if (!path) return 0;
  std::uint32_t err = 0;
  std::string resolved = ResolveFilePath(path, &err);
  if (err != 0) return 0;
  return FileExists(resolved) == 0 ? 1 : 0;
}

std::int32_t dbFlushFile(DbHandle* handle) {
  DbEnvironment* env = ValidateHandle(handle);
  env->last_error = 0;
  if (!handle->open) return 0;
  // Inside a caller's own lock this only adds a level; otherwise it takes the OS lock and reloads
  // the header first.
  if (std::int32_t code = LockIndex(handle); code != 0) return SetResult(env, code);
  WriteOut(handle);
  // Must follow WriteOut, or changes held only in the cached pages would be lost.
  DropPages(handle);
  std::int32_t code = static_cast<std::int32_t>(handle->index_file.Flush());
  // The data file is flushed only after the index flush succeeded, so the first failure is the one
  // returned. The lock level is given back either way.
  if (code == 0 && idf::Header(handle->header.get()).dtf_type() != 4 && handle->dtf)
    code = dtfFlush(handle->dtf);
  UnlockIndex(handle);
  return SetResult(env, code);
}

std::int32_t dbGetFileSpec(DbHandle* handle, DbFileSpec* spec) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(handle, &code);
  if (!env) return code;
  if (!spec) return SetResult(env, kDbNotAllowed);
  // Unused keys and parts read as zero, and sort_name stays null unless some key collates.
  std::memset(spec, 0, sizeof *spec);
  idf::Header header(handle->header.get());
  spec->record_length = header.record_length();
  spec->record_length2 = header.record_length();
  spec->key_count = header.key_count();
  spec->page_size = header.page_size();
  bool collated = false;
  for (std::size_t k = 0; k < header.key_count(); ++k) {
    idf::KeyDesc key = header.key(k);
    DbKeyDescriptor& out = spec->keys[k];
    out.part_count = key.part_count();
    out.flags = key.flags();
    collated = collated || (key.flags() & idf::kFlagCollated);
    for (std::size_t i = 0; i < key.part_count(); ++i) {
      idf::KeyPartValue p = key.part(i);
      out.parts[i] = DbKeyPart{p.offset, p.length, p.type};
    }
  }
  // Points at a string literal, so the caller must not free it.
  if (collated) spec->sort_name = "spanish";
  return SetResult(env, 0);
}

}  // namespace velor::engine
