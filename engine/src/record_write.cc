#include "record_write.h"

#include <array>
#include <cstring>
#include <span>

#include "codes.h"
#include "env.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_lock.h"
#include "idf_open.h"
#include "key_compare.h"
#include "op_unit.h"
#include "page_cache.h"
#include "search_key.h"
#include "tree_update.h"

namespace velor::engine {
namespace {

idf::Header HeaderOf(DbHandle* h) {
  return idf::Header(h->header.get());
}

bool ReadOnly(const DbHandle* h) {
  return (h->flags & DB_ACCESS_READONLY) != 0;
}

// Runs `work` under one lock level; the unlock's failure is the result when
// the work succeeded.
template <typename Work>
std::int32_t Locked(DbHandle* h, Work work) {
  if (std::int32_t code = LockIndex(h); code != 0) return code;
  std::int32_t result = work();
  std::int32_t unlock = UnlockIndex(h);
  return result != 0 ? result : unlock;
}

// Ends a unit after an insert or delete: a write failure is undone, a
// refusal keeps what was reserved (the header is then written when dirty).
std::int32_t Finish(OperationUnit& unit, const UpdateResult& r) {
  if (r.write_failed)
    unit.Rollback();
  else
    unit.Commit(r.code == 0);
  return r.code;
}

std::int32_t InsertLocked(DbHandle* h, std::uint8_t* record, std::uint16_t length,
                          const DtfPosition* position, bool counters) {
  return Locked(h, [&] {
    OperationUnit unit(h);
    return Finish(unit, InsertRecord(h, unit, record, length, position, counters));
  });
}

// The checks of dbDel that come before its lock.
std::int32_t DeleteRefused(DbHandle* h) {
  if (ReadOnly(h) || HeaderOf(h).dtf_type() == 4) return kDbNotAllowed;
  return 0;
}

// dbUpdate's work under the lock: delete, then insert, as one unit. The
// insert's pages are reserved first and its checks run before the data file
// is touched, so a refused insert leaves the old record as it was with no
// write to undo (reserved pages stay, as after a refused insert).
std::int32_t UpdateLocked(DbHandle* h, std::uint8_t* record, std::uint16_t length) {
  OperationUnit unit(h);
  if (std::int32_t refused = DeleteRefused(h); refused != 0) {
    unit.Rollback();
    return refused;
  }
  if (std::int32_t code = CheckTreeHeights(h); code != 0) {
    unit.Rollback();
    return code;
  }
  if (std::int32_t code = ReserveForInsert(h, unit); code != 0) {
    unit.Rollback();
    return code;
  }
  unit.Checkpoint();
  bool deleting = false;
  const DtfPosition old = h->cursor.current;
  if (HeaderOf(h).record_count() != 0) {
    if (!h->cursor.active) {
      unit.ReturnToCheckpoint();
      unit.Commit(false);
      return kDbNoActiveRecord;
    }
    UpdateResult del = DeleteCurrent(h, unit, true);
    if (del.code != 0) {
      unit.ReturnToCheckpoint();
      unit.Commit(false);
      return del.code;
    }
    deleting = true;
  }
  // The old record leaves the data file right before the new one is stored,
  // so a record of the same size class takes its slot again.
  auto remove_old = [&]() -> std::int32_t { return deleting ? RemoveRecordData(h, old) : 0; };
  UpdateResult ins = InsertRecord(h, unit, record, length, nullptr, true, remove_old);
  if (ins.code != 0) {
    // The old record, its keys and the cursor stay; nothing new is stored.
    if (ins.write_failed) {
      unit.Rollback();
    } else {
      unit.ReturnToCheckpoint();
      unit.Commit(false);
    }
    return ins.code;
  }
  unit.Commit(true);
  return 0;
}

}  // namespace

std::int32_t dbIns(DbHandle* h, std::uint8_t* record, std::uint16_t length) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (ReadOnly(h) || HeaderOf(h).dtf_type() == 4 || !record) return SetResult(env, kDbNotAllowed);
  return SetResult(env, InsertLocked(h, record, length, nullptr, true));
}

std::int32_t dbInsIDF(DbHandle* h, const std::uint8_t* record, const DtfPosition* position) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (ReadOnly(h) || !position) return SetResult(env, kDbNotAllowed);
  // The record bytes are only read here (no counters without a store).
  return SetResult(
      env, InsertLocked(h, const_cast<std::uint8_t*>(record), position->length, position, false));
}

std::int32_t dbUpdate(DbHandle* h, std::uint8_t* record, std::uint16_t length) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (ReadOnly(h) || !record) return SetResult(env, kDbNotAllowed);
  if (!h->cursor.active) return SetResult(env, kDbNoActiveRecord);
  return SetResult(env, Locked(h, [&] { return UpdateLocked(h, record, length); }));
}

std::int32_t dbUpdateInPlace(DbHandle* h, std::uint8_t* record, std::uint16_t length) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (ReadOnly(h) || !record) return SetResult(env, kDbNotAllowed);
  if (!h->cursor.active) return SetResult(env, kDbNoActiveRecord);
  return SetResult(env, Locked(h, [&]() -> std::int32_t {
                     // The stored record's key bytes against the new ones: any
                     // difference takes the update path, which moves the keys.
                     idf::Header header = HeaderOf(h);
                     DtfPosition at = h->cursor.current;
                     std::array<std::uint8_t, idf::kMaxPartEnd> old{};
                     const std::uint32_t want = h->min_record_length;
                     if (std::int32_t read = h->ops.read(
                             h->dtf, &at, std::span<std::uint8_t>(old.data(), want), 0, want);
                         read != 0)
                       return read;
                     bool same = at.length == length && length >= want;
                     for (std::size_t k = 0; same && k < header.key_count(); ++k) {
                       const KeyLayout layout = KeyLayout::From(header, k);
                       KeyBuffer a, b;
                       BuildKeyBytes(layout, std::span<const std::uint8_t>(old.data(), want), a);
                       BuildKeyBytes(layout, std::span<const std::uint8_t>(record, length), b);
                       same = std::memcmp(a.data(), b.data(), layout.key_length) == 0;
                     }
                     if (!same) return UpdateLocked(h, record, length);
                     OperationUnit unit(h);
                     std::int32_t r = h->ops.rewrite(h->dtf, &at, std::span(record, length));
                     if (r != 0) {
                       unit.Rollback();
                       return r;
                     }
                     unit.Commit(false);
                     h->cursor.current = at;
                     return 0;
                   }));
}

std::int32_t dbDel(DbHandle* h) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (std::int32_t refused = DeleteRefused(h); refused != 0) return SetResult(env, refused);
  return SetResult(env, Locked(h, [&]() -> std::int32_t {
                     if (HeaderOf(h).record_count() == 0) return 0;
                     if (!h->cursor.active) return kDbNoActiveRecord;
                     OperationUnit unit(h);
                     UpdateResult r = DeleteCurrent(h, unit);
                     if (r.code != 0) {
                       unit.Rollback();
                       return r.code;
                     }
                     unit.Commit(true);
                     return 0;
                   }));
}

std::int32_t dbClearIdfFile(DbHandle* h) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (ReadOnly(h)) return SetResult(env, kDbNotAllowed);
  return SetResult(
      env, Locked(h, [&]() -> std::int32_t {
        idf::Header header = HeaderOf(h);
        std::uint8_t old[idf::kHeaderSize];
        std::memcpy(old, h->header.get(), sizeof old);
        const std::uint16_t old_counter = h->change_counter;
        header.set_record_count(0);
        header.set_set_list(0);
        header.set_free_list(0);
        header.set_free_count(0);
        for (std::size_t k = 0; k < header.key_count(); ++k) {
          idf::KeyDesc key = header.key(k);
          key.set_height(0);
          key.set_root(0);
          key.set_entries(0);
        }
        const std::uint16_t pages = idf::HeaderPages(header.page_size());
        header.set_page_count(pages);
        h->header_dirty = true;
        // The cleared header goes first: a file cut under a header
        // that still names its pages would be torn.
        WriteHeader(h);
        h->length_known = false;
        ForgetIndexMap(h);
        if (std::uint32_t cut = h->index_file.Truncate(std::uint64_t{pages} * header.page_size());
            cut != 0) {
          std::memcpy(h->header.get(), old, sizeof old);
          std::uint8_t page[kPageBufferSize] = {};
          std::memcpy(page, old, sizeof old);
          WritePage(h, 0, page);
          h->change_counter = old_counter;
          h->header_dirty = false;
          return static_cast<std::int32_t>(cut);
        }
        h->index_file.Flush();
        DropPages(h, false);
        return 0;
      }));
}

namespace {

template <typename T>
std::int32_t NextCounterOf(DbHandle* h, std::int32_t key, T* value, std::uint16_t type) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (!value) return SetResult(env, kDbNotAllowed);
  if (std::int32_t selected = dbSelectKey(h, key); selected != 0) return selected;
  idf::Header header = HeaderOf(h);
  idf::KeyDesc desc = header.key(static_cast<std::size_t>(key));
  if (desc.part_count() != 1 || desc.part(0).type != type) return SetResult(env, kDbNotAllowed);
  return SetResult(env, Locked(h, [&]() -> std::int32_t {
                     std::uint32_t next = 0;
                     std::int32_t r = NextCounter(h, static_cast<std::size_t>(key), &next);
                     if (r == 0) *value = static_cast<T>(next);
                     return r;
                   }));
}

}  // namespace

std::int32_t dbNextCounterLong(DbHandle* h, std::int32_t key, std::int32_t* value) {
  return NextCounterOf(h, key, value, 2);
}

std::int32_t dbNextCounterShort(DbHandle* h, std::int32_t key, std::uint16_t* value) {
  return NextCounterOf(h, key, value, 1);
}

}  // namespace velor::engine
