#include "record_read.h"

#include <algorithm>
#include <cstring>

#include "codes.h"
#include "env.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_lock.h"
#include "idf_open.h"
#include "key_compare.h"
#include "registry.h"
#include "search_key.h"
#include "tree_search.h"

namespace velor::engine {
namespace {

constexpr const char* kUnknownName = "{???}";
// The largest record: lengths are 16-bit.
constexpr std::size_t kLargestRecord = 0xFFFF;

bool HandleValid(const DbHandle* h) {
  return h && IsLive(LiveKind::kHandle, h) && h->marker == kHandleMarker;
}

// Reads the cursor's current record into `buffer`; fills in its length.
std::int32_t ReadCurrent(DbHandle* h, ReadBuffer buffer, std::uint16_t* length,
                         std::uint16_t offset, std::uint16_t count) {
  if (buffer.bounded && buffer.bytes.data() && !buffer.bytes.empty())
    std::memset(buffer.bytes.data(), 0, buffer.bytes.size());
  DtfPosition pos = h->cursor.current;
  if (std::int32_t code = h->ops.read(h->dtf, &pos, buffer.bytes, offset, count); code != 0)
    return code;
  h->cursor.current.length = pos.length;
  if (length) *length = pos.length;
  return 0;
}

// A handle whose caller keeps each record's keys in the record itself
// (DbFileSpec::keyed_records): the record just read into `buffer` (from
// byte `offset`, `count` bytes) must hold the key of the index entry the
// cursor stands on. Another key means that the index leads to another
// record (keys or records exchanged in the files): damage, and the bytes
// copied are not left for the caller. A read that did not copy the key's
// bytes is not judged. The entry's page is the one the positioning has just
// used (still in the page cache): the check reads no file.
std::int32_t CheckRecordKey(DbHandle* h, ReadBuffer buffer, std::uint16_t offset,
                            std::uint16_t count) {
  const DbCursor& c = h->cursor;
  if (!h->keyed_records || !buffer.bytes.data() || buffer.bytes.empty() || offset != 0 ||
      !c.path_valid || c.key_in_use < 0 || c.depth == 0)
    return 0;
  const std::size_t length = c.current.length;
  const std::size_t copied = std::min<std::size_t>(
      count == 0 ? length : std::min<std::size_t>(count, length), buffer.bytes.size());
  const KeyLayout layout =
      KeyLayout::From(idf::Header(h->header.get()), static_cast<std::size_t>(c.key_in_use));
  std::size_t key_end = 0;
  for (std::size_t i = 0; i < layout.part_count; ++i)
    key_end = std::max<std::size_t>(key_end, layout.parts[i].offset + layout.parts[i].length);
  // Bytes a whole record lacks count as zero, as when its keys were made.
  if (copied < length && copied < key_end) return 0;
  KeyBuffer held, entry;
  BuildKeyBytes(layout, buffer.bytes.first(copied), held);
  EntryKey(h, c, entry);
  if (CompareFull(layout, held.data(), entry.data()) == 0) return 0;
  std::memset(buffer.bytes.data(), 0, copied);
  return kDbIdfDamaged;
}

// The frame of a locked call: `work` runs between the lock and the release
// of one level; its result is stored.
template <typename Work>
std::int32_t Locked(DbHandle* h, Work work) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if ((code = LockIndex(h)) != 0) return SetResult(env, code);
  code = work();
  UnlockIndex(h);
  return SetResult(env, code);
}

}  // namespace

ReadBuffer ReadBuffer::Unbounded(void* data) {
  if (!data) return None();
  return {std::span<std::uint8_t>(static_cast<std::uint8_t*>(data), kLargestRecord), false};
}

std::int32_t PositionForRead(DbHandle* h, std::int32_t mode) {
  DbCursor& c = h->cursor;
  if (!h->open) return kDbIdfClosed;
  const std::uint32_t pending = c.pending;
  c.pending = 0;
  if (h->search_key_length == 0) {
    if (mode == kModePrefix) mode = kModeFirst;
    if (mode == kModeNextPrefix) mode = kModeNext;
  }
  if (mode < 0 || mode > kMaxMode) return kDbNotAllowed;
  const SearchKey s{&h->search_key, h->search_key_length};
  const std::size_t key = h->selected_key;

  if (mode <= kModeLast) {
    c.active = false;
    return SearchTree(h, c, key, mode, s);
  }
  if (!c.active || !c.found) return kDbNoActiveRecord;
  if (mode == kModeReread) return pending != 0 ? kDbRecordDeleted : 0;

  c.active = false;
  switch (pending) {
    case 3:
      return kDbNoMoreRecords;
    case 1:
      if (std::int32_t code = Relocate(h, c, key); code != 0) return code;
      if (mode == kModePrevious) return 0;
      return MoveCursor(h, c, key, mode, s);
    case 2:
      if (std::int32_t code = Relocate(h, c, key); code != 0) return code;
      if (mode == kModeNext) return 0;
      if (mode == kModeNextEqual) return SearchTree(h, c, key, kModeEqual, s);
      if (mode == kModeNextPrefix) return SearchTree(h, c, key, kModePrefix, s);
      return MoveCursor(h, c, key, mode, s);
    default:
      return MoveCursor(h, c, key, mode, s);
  }
}

std::int32_t dbReadRecord(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                          std::uint16_t offset, std::uint16_t count) {
  return Locked(h, [&] {
    std::int32_t code = PositionForRead(h, mode);
    if (code == 0) code = ReadCurrent(h, buffer, length, offset, count);
    if (code == 0) code = CheckRecordKey(h, buffer, offset, count);
    if (code == 0) h->cursor.active = true;
    return code;
  });
}

std::int32_t dbReadPositionedRecord(DbHandle* h, std::uint32_t position, ReadBuffer buffer,
                                    std::uint16_t* length, std::uint16_t offset,
                                    std::uint16_t count) {
  return Locked(h, [&] {
    DbCursor& c = h->cursor;
    c.active = false;
    c.pending = 0;
    c.current = DtfPosition{position, 0};
    std::int32_t code = ReadCurrent(h, buffer, length, offset, count);
    if (code == 0) code = Relocate(h, c, h->selected_key);
    if (code == 0) c.active = true;
    return code;
  });
}

std::int32_t dbRecordCount(DbHandle* h, std::uint32_t* count) {
  return Locked(h, [&] {
    if (!count) return std::int32_t{kDbNotAllowed};
    *count = idf::Header(h->header.get()).record_count();
    return std::int32_t{0};
  });
}

std::int32_t dbCurrentRecordPosition(DbHandle* h, std::uint32_t* position) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (!h->cursor.active) return SetResult(env, kDbNoActiveRecord);
  if (position) *position = h->cursor.current.offset;
  return SetResult(env, 0);
}

const char* dbIdfName(DbHandle* h) {
  return HandleValid(h) ? h->file_name.c_str() : kUnknownName;
}

const char* dbPathName(DbHandle* h) {
  return HandleValid(h) ? h->directory.c_str() : "";
}

const char* dbDtfName(DbHandle* h) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return kUnknownName;
  SetResult(env, 0);
  return idf::Header(h->header.get()).dtf_name();
}

std::int32_t dbReadByLong(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                          std::int32_t key, std::int32_t value) {
  if (std::int32_t code = dbSelectKey(h, key); code != 0) return code;
  if (std::int32_t code = dbSetKeyLong(h, value); code != 0) return code;
  return dbReadRecord(h, mode, buffer, length, 0, 0);
}

std::int32_t dbReadByShort(DbHandle* h, std::int32_t mode, ReadBuffer buffer, std::uint16_t* length,
                           std::int32_t key, std::uint16_t value) {
  if (std::int32_t code = dbSelectKey(h, key); code != 0) return code;
  if (std::int32_t code = dbSetKeyShort(h, value); code != 0) return code;
  return dbReadRecord(h, mode, buffer, length, 0, 0);
}

std::int32_t dbVReadByFormat(DbHandle* h, std::int32_t mode, ReadBuffer buffer,
                             std::uint16_t* length, std::int32_t key, const char* format,
                             va_list args) {
  if (std::int32_t code = dbSelectKey(h, key); code != 0) return code;
  if (std::int32_t code = dbVSetKey(h, format, args); code != 0) return code;
  return dbReadRecord(h, mode, buffer, length, 0, 0);
}

std::int32_t dbReadByFormat(DbHandle* h, std::int32_t mode, ReadBuffer buffer,
                            std::uint16_t* length, std::int32_t key, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::int32_t code = dbVReadByFormat(h, mode, buffer, length, key, format, args);
  va_end(args);
  return code;
}

}  // namespace velor::engine
