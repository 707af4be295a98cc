/*
 * Stores, reads, rewrites, deletes and scans records in data files of two layouts. Type 0 puts
 * each record in a sized slot behind a header and chains deleted slots into one free list per size
 * class, with the list heads in a table at the file's start; type 2 only appends length-prefixed
 * records. An operation proves the DtfSlot valid, checks the caller's position against the file's
 * bytes, then moves data through ReadBytes, WriteInPlace or AppendBytes. Most failures come back
 * as codes, but a table that cannot be read or saved, a failed read-back or a too small buffer is
 * fatal.
 */
#include "dtf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "codes.h"
#include "dtf_format.h"
#include "dtf_io.h"
#include "env.h"
#include "fatal.h"
#include "oem_text.h"
#include "registry.h"
#include "winerror/winerror.h"

namespace velor::engine {
namespace {

constexpr std::uint64_t kMaxFileEnd = 0xFFFFFFFFull;  // positions are u32

// One hook for the whole process; ReadBack hands it the bytes just read, and it may change them
// before they are compared.
ReadBackHook g_read_back_hook = nullptr;

// What a positioned read came to.
enum class Got { kAll, kError, kEmpty, kShort };
// `code` has a meaning for kError only, while `done` is filled in for all outcomes, because
// LoadHeader prints it and ReadKnownLength can still use part of a short read.
struct ReadResult {
  Got got;
  std::uint32_t code;  // Windows number for kError
  std::size_t done;
};

// An OS error wins over the byte count. Without one, for a request of 8 bytes, 8 read is kAll, 0
// is kEmpty and 3 is kShort.
ReadResult Classify(std::uint32_t code, std::size_t done, std::size_t n) {
  if (code != 0) return {Got::kError, code, done};
  if (done == n) return {Got::kAll, 0, done};
  return {done == 0 ? Got::kEmpty : Got::kShort, 0, done};
}

// A read through the slot (its cache where it may keep one).
ReadResult ReadBytes(DtfSlot* slot, std::uint64_t offset, void* buffer, std::size_t n) {
  std::size_t done = 0;
  std::uint32_t code = DtfReadAt(slot, offset, buffer, n, &done);
  return Classify(code, done, n);
}

// A read of the file itself: the read-back check must see the disk, and the
// scan reads each byte once, which a cache would only be churned by.
ReadResult ReadFileBytes(DtfSlot* slot, std::uint64_t offset, void* buffer, std::size_t n) {
  DtfWriteBack(slot);  // what the slot holds back must be in the file first
  std::size_t done = 0;
  std::uint32_t code = slot->file.ReadAt(offset, buffer, n, &done);
  return Classify(code, done, n);
}

// The engine code of a failed data read: the OS number, 17803 at the end of
// the file, 17798 for a short read.
std::int32_t DataReadCode(const ReadResult& r) {
  if (r.got == Got::kError) return static_cast<std::int32_t>(r.code);
  return r.got == Got::kEmpty ? kDbReadPastEnd : kDbDtfDamaged;
}

// Writes `n` bytes in place; 0, the OS number, or 17784 when short. The write
// log (when set) is told what the write replaces first.
std::int32_t WriteInPlace(DtfSlot* slot, std::uint64_t offset, const void* data, std::size_t n) {
  if (slot->write_log) {
    // The log must get the old bytes before DtfWriteAt replaces them. The buffer is trimmed to
    // what was really read, so a range that reaches past the end of the file is not logged with
    // bytes the file never had.
    std::vector<std::uint8_t> before(n);
    ReadResult r = ReadBytes(slot, offset, before.data(), n);
    before.resize(r.done);
    slot->write_log->Replaced(offset, before);
  }
  std::size_t done = 0;
  std::uint32_t code = DtfWriteAt(slot, offset, data, n, &done);
  if (code != 0) return static_cast<std::int32_t>(code);
  return done == n ? 0 : kDbDiskFull;
}

// Appends `n` bytes at `end` (the current end) in pieces of at most
// kZeroBlock; a failure cuts the file back to `end`.
std::int32_t AppendBytes(DtfSlot* slot, std::uint64_t end, const std::uint8_t* data,
                         std::size_t n) {
  // Growth replaces no bytes, so the log needs only the old end, and it is told before the first
  // piece is written.
  if (slot->write_log) slot->write_log->Grew(end);
  std::size_t at = 0;
  while (at < n) {
    std::size_t piece = std::min(n - at, kZeroBlock);
    std::size_t done = 0;
    std::uint32_t code = DtfWriteAt(slot, end + at, data + at, piece, &done);
    // A short write without an OS error counts as a full disk, as in WriteInPlace, so that callers
    // can treat any non-zero result as a failure.
    std::int32_t result =
        code != 0 ? static_cast<std::int32_t>(code) : (done < piece ? kDbDiskFull : 0);
    if (result != 0) {
      DtfCut(slot, end);  // best effort: no partial slot stays behind
      return result;
    }
    at += piece;
  }
  return 0;
}

const char* PathOf(const DtfSlot* slot) {
  return slot->path.c_str();
}

const char* SafeText(const char* text) {
  return text ? text : "";
}

using Table = std::array<std::uint8_t, kDtfTableSize>;

// Fills the whole table or does not come back: the callers use it without a check, because a put
// or delete that worked from a partial table would write wrong list heads back.
void LoadHeader(DtfSlot* slot, Table& table) {
  ReadResult r = ReadBytes(slot, 0, table.data(), table.size());
  switch (r.got) {
    case Got::kAll:
      return;
    case Got::kError:
      DbFatal(slot->env, kDbLoadHeader, "%s: LoadHeader: Error %d: %s\n", PathOf(slot),
              static_cast<int>(r.code), SafeText(THFileErrMsg(static_cast<std::int32_t>(r.code))));
    case Got::kEmpty:
      DbFatal(slot->env, kDbLoadHeader, "%s: LoadHeader: Leyendo al final del Archivo\n",
              PathOf(slot));
    case Got::kShort:
      DbFatal(slot->env, kDbLoadHeader, OEM_TEXT("%s: LoadHeader: Tamaño (%d) incorrecto\n"),
              PathOf(slot), static_cast<int>(r.done));
  }
}

// Writes the table back; on failure runs `undo` (best effort) and ends the
// process.
template <typename Undo>
void SaveHeader(DtfSlot* slot, const Table& table, Undo undo) {
  // The table is written whole, although the callers change a single entry of it.
  std::int32_t result = WriteInPlace(slot, 0, table.data(), table.size());
  if (result == 0) return;
  // Must run before DbFatal, which does not return; it is the last chance to put the slot's header
  // back in step with the table still in the file.
  undo();
  // kDbDiskFull here stands for a short write and is an engine code, not an OS number, so it gets
  // its own message instead of THFileErrMsg.
  if (result == kDbDiskFull)
    DbFatal(slot->env, kDbSaveHeader, OEM_TEXT("%s: SaveHeader: Tamaño incorrecto\n"),
            PathOf(slot));
  DbFatal(slot->env, kDbSaveHeader, "%s: SaveHeader: Error %d: %s\n", PathOf(slot),
          static_cast<int>(result), SafeText(THFileErrMsg(result)));
}

// The entry for class c is a 32-bit value at byte c * 4, so class 3 is at bytes 12 to 15. It holds
// the file offset of the first deleted slot of that class, and 0 means the list is empty.
std::uint32_t TableEntry(const Table& t, int c) {
  return LoadU32(t.data() + static_cast<std::size_t>(c) * 4);
}
void SetTableEntry(Table& t, int c, std::uint32_t v) {
  StoreU32(t.data() + static_cast<std::size_t>(c) * 4, v);
}

// The type-0 rules for the header `h` found at `pos`, in order.
inline std::int32_t HeaderCode(const DtfRecordHeader& h, const DtfPosition& pos) {
  // The order decides which code the caller sees: the other fields mean nothing until the header
  // is valid, and a deleted record is reported as deleted even if its length differs too. A
  // position length of 0 means the caller does not know the length, so it is not compared.
  if (!RecordHeaderValid(h)) return kDbRecordHeaderDamaged;
  if (h.status == kDtfDeleted) return kDbRecordDeleted;
  if (pos.length != 0 && pos.length != h.length) return kDbRecordChanged;
  return 0;
}

// The type-0 position rules, in order; *header gets the record header.
std::int32_t CheckPosition(DtfSlot* slot, const DtfPosition& pos, DtfRecordHeader* header) {
  // A position names the record's data, not its header. The lower bound also keeps the subtraction
  // of the header size below from wrapping around.
  if (pos.offset < kDtfFirstPosition || pos.offset % 8 != 0) return kDbRecordMisaligned;
  std::uint8_t raw[kDtfHeaderSize];
  ReadResult r = ReadBytes(slot, pos.offset - kDtfHeaderSize, raw, sizeof raw);
  // A header cut off by the end of the file gives 17798, and one wholly past the end gives 17803.
  // *header is written only once all the rules have passed.
  if (r.got != Got::kAll) return DataReadCode(r);
  DtfRecordHeader h = DecodeRecordHeader(raw);
  if (std::int32_t code = HeaderCode(h, pos); code != 0) return code;
  *header = h;
  return 0;
}

enum class Check { kStore, kRewrite };

// The read-back check after a type-0 store or rewrite.
void ReadBack(DtfSlot* slot, std::uint32_t slot_offset, const std::uint8_t expected_header[8],
              std::span<const std::uint8_t> data, Check what) {
  // The title is the first part of a format string: its %s takes the path, and the text added to
  // it below may bring further conversions.
  const char* title = what == Check::kStore
                          ? OEM_TEXT("%s: Verificación de salvado de datos\n")
                          : OEM_TEXT("%s: Verificación de actualización de datos\n");
  std::string prefix = title;
  std::uint8_t raw[kDtfHeaderSize];
  // Goes to the file itself through ReadFileBytes, since a cached copy would only show what was
  // handed to the cache.
  ReadResult r = ReadFileBytes(slot, slot_offset, raw, sizeof raw);
  if (r.got != Got::kAll)
    DbFatal(slot->env, kDbDtfDamaged, (prefix + "Imposible leer la cabecera").c_str(),
            PathOf(slot));
  if (g_read_back_hook) g_read_back_hook(std::span<std::uint8_t>(raw, sizeof raw));
  if (std::memcmp(raw, expected_header, sizeof raw) != 0)
    DbFatal(slot->env, kDbDtfDamaged,
            (prefix + "La cabecera de los datos salvados no coinciden.").c_str(), PathOf(slot));
  // requires: CheckingData(slot), because the span is laid over the environment's verify buffer,
  // which exists only while checking is on.
  std::span<std::uint8_t> buffer(slot->env->verify_buffer.get(), data.size());
  r = ReadFileBytes(slot, slot_offset + kDtfHeaderSize, buffer.data(), buffer.size());
  if (r.got != Got::kAll) {
    std::int32_t code = DataReadCode(r);
    DbFatal(slot->env, kDbDtfDamaged, (prefix + "Error %d: %s\n").c_str(), PathOf(slot),
            static_cast<int>(code), SafeText(dbGetErrMsg(slot->env, code)));
  }
  if (g_read_back_hook) g_read_back_hook(buffer);
  if (std::memcmp(buffer.data(), data.data(), data.size()) != 0)
    DbFatal(slot->env, kDbDtfDamaged, (prefix + "Los datos salvados no coinciden.").c_str(),
            PathOf(slot));
}

// Both are tested because ReadBack uses the buffer without a check of its own.
bool CheckingData(const DtfSlot* slot) {
  return slot->env->check_data && slot->env->verify_buffer;
}

// Bytes to read from a record of `length` for a requested offset and count.
void ClampRange(std::uint32_t length, std::uint32_t* offset, std::uint32_t* count) {
  // For a record of 100 bytes, offset 40 with count 0 or 80 becomes count 60, and offset 150
  // starts again at 0. Offset 100 is kept and leaves a count of 0, which RecordPart turns into
  // 17803.
  if (*offset > length) *offset = 0;
  if (*count == 0 || *count > length - *offset) *count = length - *offset;
}

// The part of a record of `length` a read into `dest` takes: *offset and
// *count clamped, fatal (`too_small`) when `dest` cannot hold it. 0, or 17803
// for an empty part.
inline std::int32_t RecordPart(DtfSlot* slot, std::uint32_t length, std::span<std::uint8_t> dest,
                               std::uint32_t* offset, std::uint32_t* count, const char* too_small) {
  ClampRange(length, offset, count);
  // The clamped count is what must fit, so a buffer smaller than the record is fine as long as the
  // caller asks for a part that fits it.
  if (dest.size() < *count) DbFatal(slot->env, kDbBufferTooSmall, too_small, PathOf(slot));
  return *count == 0 ? kDbReadPastEnd : 0;
}

std::int32_t ReadRecordBytes(DtfSlot* slot, std::uint32_t data_offset, std::uint32_t length,
                             std::span<std::uint8_t> dest, std::uint32_t offset,
                             std::uint32_t count, const char* too_small) {
  // A null destination asks for the checks only, so the call ends well without reading data.
  if (dest.data() == nullptr) return 0;
  if (std::int32_t code = RecordPart(slot, length, dest, &offset, &count, too_small); code != 0)
    return code;
  ReadResult r = ReadBytes(slot, std::uint64_t{data_offset} + offset, dest.data(), count);
  return r.got == Got::kAll ? 0 : DataReadCode(r);
}

// Passes the code to the slot's environment as its result and returns it. Returns made because
// DtfSlotValid failed do not come through here, as slot->env cannot be relied on then.
std::int32_t Done(DtfSlot* slot, std::int32_t code) {
  return SetResult(slot->env, code);
}

// One buffer for the process, allocated on first use and shared by dtfPut, dtfPut2 and
// ReadKnownLength. Its content lasts only until the next of these uses it, so no reference to the
// bytes may be kept after the call.
std::vector<std::uint8_t>& SlotImage() {
  static std::vector<std::uint8_t> image(kDtfMaxSlot);
  return image;
}

constexpr const char* kGetTooSmall = OEM_TEXT("%s: dtfGet: Tamaño de Registro insuficiente\n");

// A read where the slot reads its file through a map: the header checked in
// place, then the part of the record it names copied once, straight to
// `dest` (with the record's length known, header and record are taken from
// the map at once). False when the map cannot serve it (not mapped, the
// record reaching past the file's end, or the file cut under the map): the
// read then takes the ordinary way, which gives the codes of what the file
// holds. On true, *code is the read's code, and a record whose header passed
// its checks has its length in `pos`.
bool ReadMapped(DtfSlot* slot, DtfPosition& pos, std::span<std::uint8_t> dest, std::uint32_t offset,
                std::uint32_t count, std::int32_t* code) {
  // Left to the ordinary way, which makes the same test and returns the code for it.
  if (pos.offset < kDtfFirstPosition || pos.offset % 8 != 0) return false;
  // With a length of 0 only the header is asked for, and the data needs a second request below.
  // With a known length a single request covers both.
  const std::uint8_t* head =
      DtfMapped(slot, pos.offset - kDtfHeaderSize, kDtfHeaderSize + pos.length);
  if (!head) return false;
  const DtfRecordHeader h = DecodeRecordHeader(head);
  // Asked after the header is decoded and before it is believed: bytes taken from a map whose file
  // was cut must not decide the code.
  if (!DtfMappedIntact(slot)) return false;
  if ((*code = HeaderCode(h, pos)) != 0) return true;
  // `offset` and `count` are this function's own copies, so clamping them here does not change
  // what the ordinary way starts from if the map fails later.
  if ((*code = RecordPart(slot, h.length, dest, &offset, &count, kGetTooSmall)) == 0) {
    // When pos.length is not 0, HeaderCode has just proved it equal to h.length, so the part lies
    // inside the range already mapped at `head`.
    const std::uint8_t* data = pos.length != 0
                                   ? head + kDtfHeaderSize + offset
                                   : DtfMapped(slot, std::uint64_t{pos.offset} + offset, count);
    if (!data) return false;
    std::memcpy(dest.data(), data, count);
    // The file may be cut during the copy, so the check has to follow it. `dest` may then hold
    // useless bytes, which the ordinary read has to replace.
    if (!DtfMappedIntact(slot)) return false;
  }
  pos.length = h.length;
  return true;
}

// A read whose record length is known takes header and data in one call; the
// checks and codes are those of the position check and the data read.
std::int32_t ReadKnownLength(DtfSlot* slot, DtfPosition& pos, std::span<std::uint8_t> dest,
                             std::uint32_t offset, std::uint32_t count) {
  if (pos.offset < kDtfFirstPosition || pos.offset % 8 != 0) return kDbRecordMisaligned;
  if (std::int32_t code = 0; ReadMapped(slot, pos, dest, offset, count, &code)) return code;
  const std::uint64_t at = pos.offset - kDtfHeaderSize;
  const std::size_t n = kDtfHeaderSize + pos.length;
  std::vector<std::uint8_t>& scratch = SlotImage();
  ReadResult r = ReadBytes(slot, at, scratch.data(), n);
  // A short read that still holds the whole header goes on, because the part asked for may lie
  // before the cut. Below that, no bytes gives 17803 and 1 to 7 bytes give 17798.
  if (r.got == Got::kError || r.done < kDtfHeaderSize)
    return DataReadCode(
        r.got == Got::kError ? r : ReadResult{r.done ? Got::kShort : Got::kEmpty, 0, r.done});
  DtfRecordHeader h = DecodeRecordHeader(scratch.data());
  if (std::int32_t code = HeaderCode(h, pos); code != 0) return code;
  if (std::int32_t code = RecordPart(slot, h.length, dest, &offset, &count, kGetTooSmall);
      code != 0)
    return code;
  std::size_t available = r.done - kDtfHeaderSize;
  // Say the record has 100 bytes but the file ends after 60 of them. Offset 10 with count 40
  // succeeds; offset 20 with count 50 finds a part of its bytes and gives 17798; offset 60 finds
  // none and gives 17803. A separate read of just that part would give the same codes.
  if (available < std::size_t{offset} + count)
    return available > offset ? kDbDtfDamaged : kDbReadPastEnd;
  std::memcpy(dest.data(), scratch.data() + kDtfHeaderSize + offset, count);
  return 0;
}

}  // namespace

// Exactly one of bits 1 and 2 and exactly one of bits 4 and 8 must be set: 5 and 10 pass, 3 has no
// rights bit and both mode bits, and 1 has no rights bit. Higher bits are not looked at.
bool AccessFlagsValid(std::uint32_t flags) {
  bool mode = ((flags & 1u) != 0) != ((flags & 2u) != 0);
  bool rights = ((flags & 4u) != 0) != ((flags & 8u) != 0);
  return mode && rights;
}

// The registry is asked first and the && stops there, so a pointer that is not registered is never
// read through. The environment is checked as well, because the operations reach it through the
// slot.
bool DtfSlotValid(const DtfSlot* slot) {
  return IsLive(LiveKind::kDtfSlot, slot) && slot->marker == kDtfSlotMarker &&
         IsLive(LiveKind::kEnvironment, slot->env);
}

// Gives out a slot from the environment's own array, sharing one that already has the same
// resolved path and the same flags. The same file under other flags gets a slot of its own. *out
// is set on success only, and each success needs its own dtfCloseFile.
std::int32_t dtfOpenFile(DbEnvironment* env, const char* path, DtfSlot** out, std::uint32_t flags) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return kDbNotAllowed;
  if (out == nullptr || path == nullptr) return SetResult(e, kDbNotAllowed);
  if (!AccessFlagsValid(flags)) return SetResult(e, kDbBadAccess);
  std::uint32_t err = 0;
  std::string resolved = ResolveFilePath(path, &err);
  if (err != 0) return SetResult(e, static_cast<std::int32_t>(err));

  DtfSlot* free_slot = nullptr;
  for (DtfSlot& slot : e->dtf_slots) {
    if (slot.use_count == 0) {
      // The first free slot is only remembered, since a later slot may already hold this file
      // open.
      if (!free_slot) free_slot = &slot;
      continue;
    }
    if (slot.flags == flags && slot.path == resolved) {
      ++slot.use_count;
      *out = &slot;
      return SetResult(e, 0);
    }
  }
  if (!free_slot) return SetResult(e, kDbTooManyDtf);

  // These tests come before the open to give the caller a specific code: missing file, no read
  // rights or no write rights. Only an overlong name keeps its OS number.
  err = FileExists(resolved);
  if (err == winerror::kFilenameTooLong) return SetResult(e, static_cast<std::int32_t>(err));
  if (err != 0) return SetResult(e, kDbNoDtfFile);
  if (FileReadable(resolved) != 0) return SetResult(e, kDbNoReadRights);
  if (!(flags & DB_ACCESS_READONLY) && FileWritable(resolved) != 0)
    return SetResult(e, kDbNoWriteRights);

  // Opened into a local first. The chosen slot keeps use_count 0 until nothing can fail any more,
  // so an error on the way leaves it free and the local closes the file.
  File file;
  err = file.OpenExisting(resolved, flags, false);
  if (err != 0) return SetResult(e, MapOpenError(err));
  if (AllocationFails()) return SetResult(e, kDbNoMemory);  // the file closes with `file`
  try {
    free_slot->path = std::move(resolved);
  } catch (const std::bad_alloc&) {
    return SetResult(e, kDbNoMemory);
  }
  free_slot->file = std::move(file);
  free_slot->use_count = 1;
  free_slot->flags = flags;
  free_slot->marker = kDtfSlotMarker;
  free_slot->env = e;
  // The slot may have served another file before, so everything the earlier use left behind is
  // reset before the slot is registered as live.
  free_slot->scan_offset = 0;
  free_slot->write_log = nullptr;
  free_slot->cache_used = false;
  free_slot->read_end = 0;
  free_slot->write_back = false;
  free_slot->dirty_blocks = 0;
  free_slot->map_refused = false;
  free_slot->end_known = false;
  RegisterLive(LiveKind::kDtfSlot, free_slot);
  *out = free_slot;
  return SetResult(e, 0);
}

std::int32_t dtfCloseFile(DtfSlot* slot) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  // Only the last user closes the file; the others just give up their share.
  if (--slot->use_count == 0) {
    // Comes before Close, while the slot still has its file and path.
    DtfForget(slot);
    slot->file.Close();
    slot->path.clear();
    slot->path.shrink_to_fit();
    slot->marker = 0;
    // From here on DtfSlotValid refuses this pointer, until dtfOpenFile gives the same slot out
    // again. The environment pointer stays in the slot, so Done can still use it.
    UnregisterLive(LiveKind::kDtfSlot, slot);
  }
  return Done(slot, 0);
}

std::int32_t dtfPut(DtfSlot* slot, DtfPosition* out, std::span<const std::uint8_t> data) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  const std::size_t length = data.size();
  // Empty records are refused; a length of 0 in a position means that the length is not known.
  if (length == 0 || !slot->file.writable()) return Done(slot, kDbNotAllowed);
  if (length > kDtfMaxRecord) return Done(slot, kDbRecordTooLarge);

  Table table;
  LoadHeader(slot, table);
  // The class is chosen for header and data together, since both share the slot.
  const int c = SizeClass(static_cast<std::uint32_t>(length) + kDtfHeaderSize);
  const std::uint32_t slot_size = SlotSize(c);
  std::uint64_t file_size = 0;
  if (std::uint32_t code = DtfFileEnd(slot, &file_size); code != 0)
    return Done(slot, static_cast<std::int32_t>(code));

  DtfRecordHeader header{0, static_cast<std::uint16_t>(length), static_cast<std::uint8_t>(c),
                         kDtfLive};
  std::uint8_t header_bytes[kDtfHeaderSize];
  EncodeRecordHeader(header, header_bytes);
  std::uint32_t slot_offset = 0;

  if (std::uint32_t head = TableEntry(table, c); head != 0) {
    // Reuse the head of the class's free list, once it proves to be a deleted
    // slot of this class that lies wholly inside the file.
    if (head < kDtfTableSize || head % 8 != 0 || std::uint64_t{head} + slot_size > file_size)
      return Done(slot, kDbDtfTableDamaged);
    // Kept as raw bytes, so that put_back can restore exactly what was in the file.
    std::uint8_t old_bytes[kDtfHeaderSize];
    ReadResult r = ReadBytes(slot, head, old_bytes, sizeof old_bytes);
    if (r.got == Got::kError) return Done(slot, static_cast<std::int32_t>(r.code));
    if (r.got != Got::kAll) return Done(slot, kDbDtfTableDamaged);
    DtfRecordHeader old = DecodeRecordHeader(old_bytes);
    // The table entry alone proves nothing. Taking over a live slot would destroy a record, and a
    // slot of another class could be too small or carry a link into the wrong list.
    if (!RecordHeaderValid(old) || old.status != kDtfDeleted || old.size_class != c)
      return Done(slot, kDbDtfTableDamaged);
    slot_offset = head;
    // Data first, then the live header, then the table: until the table is
    // saved the slot can be put back on its list as it was.
    auto put_back = [&] { WriteInPlace(slot, head, old_bytes, sizeof old_bytes); };
    // While the data is being written the header still says deleted and the list is untouched, so
    // a failure here costs no record.
    std::int32_t result = WriteInPlace(slot, head + kDtfHeaderSize, data.data(), length);
    if (result == 0) result = WriteInPlace(slot, head, header_bytes, sizeof header_bytes);
    if (result != 0) {
      put_back();
      return Done(slot, result);
    }
    // Unlinks the slot: the next deleted slot, kept in the old header's link, becomes the head, or
    // 0 when this was the last one.
    SetTableEntry(table, c, old.link);
    SaveHeader(slot, table, put_back);
  } else {
    // A new slot starts at the end of the file. From a misaligned end, its record would get a
    // position that CheckPosition refuses.
    if (file_size % 8 != 0) return Done(slot, kDbDtfEndMisaligned);
    // Compared in 64 bits, as the sum may pass what a 32-bit position can name.
    if (file_size + slot_size > kMaxFileEnd) return Done(slot, kDbDiskFull);
    std::vector<std::uint8_t>& image = SlotImage();
    std::memcpy(image.data(), header_bytes, sizeof header_bytes);
    std::memcpy(image.data() + kDtfHeaderSize, data.data(), length);
    // The unused tail of the slot is zeroed, because the shared image still holds bytes of
    // whatever used it before.
    std::memset(image.data() + kDtfHeaderSize + length, 0, slot_size - kDtfHeaderSize - length);
    if (std::int32_t result = AppendBytes(slot, file_size, image.data(), slot_size); result != 0)
      return Done(slot, result);
    slot_offset = static_cast<std::uint32_t>(file_size);
  }
  // Set before the read-back and pointing at the data, eight bytes past the header.
  if (out) *out = DtfPosition{slot_offset + kDtfHeaderSize, static_cast<std::uint16_t>(length)};
  if (CheckingData(slot)) ReadBack(slot, slot_offset, header_bytes, data, Check::kStore);
  return Done(slot, 0);
}

// Turns the record's slot into the head of its class's free list: the header is marked deleted and
// linked to the old head, then the table is pointed at the slot. The data bytes stay until dtfPut
// reuses the slot.
std::int32_t dtfDel(DtfSlot* slot, const DtfPosition* position) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr || !slot->file.writable()) return Done(slot, kDbNotAllowed);
  DtfRecordHeader h;
  if (std::int32_t code = CheckPosition(slot, *position, &h); code != 0) return Done(slot, code);
  Table table;
  LoadHeader(slot, table);
  const std::uint32_t slot_offset = position->offset - kDtfHeaderSize;
  std::uint8_t old_bytes[kDtfHeaderSize];
  EncodeRecordHeader(h, old_bytes);
  // Length and size class are carried over: dtfPut checks the class before reuse, and the scan
  // needs it to step over the slot.
  DtfRecordHeader deleted{TableEntry(table, h.size_class), h.length, h.size_class, kDtfDeleted};
  std::uint8_t new_bytes[kDtfHeaderSize];
  EncodeRecordHeader(deleted, new_bytes);
  // The header goes first. Were the table saved before it, the list would lead to a slot that is
  // still live, which dtfPut reports as a damaged table.
  if (std::int32_t code = WriteInPlace(slot, slot_offset, new_bytes, sizeof new_bytes); code != 0)
    return Done(slot, code);
  SetTableEntry(table, h.size_class, slot_offset);
  // A table that cannot be saved leaves the record live, as it was.
  SaveHeader(slot, table, [&] { WriteInPlace(slot, slot_offset, old_bytes, sizeof old_bytes); });
  return Done(slot, 0);
}

// Reads the record, or the part that `offset` and `count` name, trying the map before ordinary
// reads. A null `dest` only checks the position and fills in its length when that was 0.
std::int32_t dtfGet(DtfSlot* slot, DtfPosition* position, std::span<std::uint8_t> dest,
                    std::uint32_t offset, std::uint32_t count) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr) return Done(slot, kDbNotAllowed);
  if (position->length != 0 && dest.data() != nullptr)
    return Done(slot, ReadKnownLength(slot, *position, dest, offset, count));
  std::int32_t code = 0;
  if (dest.data() != nullptr && ReadMapped(slot, *position, dest, offset, count, &code))
    return Done(slot, code);
  DtfRecordHeader h;
  if ((code = CheckPosition(slot, *position, &h)) != 0) return Done(slot, code);
  // Set before the data is read, so the caller learns the length even if that read fails.
  if (position->length == 0) position->length = h.length;
  return Done(slot,
              ReadRecordBytes(slot, position->offset, h.length, dest, offset, count, kGetTooSmall));
}

std::int32_t dtfRewrite(DtfSlot* slot, DtfPosition* position, std::span<const std::uint8_t> data) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr || !slot->file.writable()) return Done(slot, kDbNotAllowed);
  DtfRecordHeader h;
  if (std::int32_t code = CheckPosition(slot, *position, &h); code != 0) return Done(slot, code);
  // The record keeps its length: for one of 100 bytes, 99 bytes are refused, while of 120 only the
  // first 100 are written. The header is not touched.
  if (data.size() < h.length) return Done(slot, kDbNotAllowed);
  data = data.first(h.length);
  if (std::int32_t code = WriteInPlace(slot, position->offset, data.data(), data.size()); code != 0)
    return Done(slot, code);
  if (CheckingData(slot)) {
    std::uint8_t header_bytes[kDtfHeaderSize];
    EncodeRecordHeader(h, header_bytes);
    ReadBack(slot, position->offset - kDtfHeaderSize, header_bytes, data, Check::kRewrite);
  }
  return Done(slot, 0);
}

std::int32_t dtfCheck(DtfSlot* slot, const DtfPosition* position) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr) return Done(slot, kDbNotAllowed);
  DtfRecordHeader h;
  return Done(slot, CheckPosition(slot, *position, &h));
}

namespace {

// The stored length of a type-2 record: read before every read and rewrite;
// a non-zero position length must match it, and the record must end inside
// the file.
std::int32_t StoredLength2(DtfSlot* slot, const DtfPosition& pos, std::uint16_t* length) {
  // Type 2 has no alignment rule; the offset need only leave room for the length in front of it.
  if (pos.offset < kType2LengthSize) return kDbReadPastEnd;
  std::uint8_t raw[kType2LengthSize];
  ReadResult r = ReadBytes(slot, pos.offset - kType2LengthSize, raw, sizeof raw);
  if (r.got != Got::kAll) return DataReadCode(r);
  // Low byte first: 0x2C 0x01 is 300.
  std::uint16_t stored = static_cast<std::uint16_t>(raw[0] | raw[1] << 8);
  if (pos.length != 0 && pos.length != stored) return kDbRecordChanged;
  std::uint64_t size = 0;
  if (std::uint32_t code = DtfFileEnd(slot, &size); code != 0)
    return static_cast<std::int32_t>(code);
  // Checked here so that a rewrite cannot grow the file: dtfRewrite2 writes exactly this many
  // bytes at the position.
  if (std::uint64_t{pos.offset} + stored > size) return kDbReadPastEnd;
  *length = stored;
  return 0;
}

}  // namespace

// Always appends, as type 2 has no free list, table or padding. Unlike dtfPut it does no read-back
// check.
std::int32_t dtfPut2(DtfSlot* slot, DtfPosition* out, std::span<const std::uint8_t> data) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (data.empty() || !slot->file.writable()) return Done(slot, kDbNotAllowed);
  // The length in front of the data has 16 bits, so 65535 bytes are the most a record can have.
  if (data.size() > 0xFFFF) return Done(slot, kDbRecordTooLarge);
  std::uint64_t end = 0;
  if (std::uint32_t code = DtfFileEnd(slot, &end); code != 0)
    return Done(slot, static_cast<std::int32_t>(code));
  if (end + kType2LengthSize + data.size() > kMaxFileEnd) return Done(slot, kDbDiskFull);
  std::vector<std::uint8_t>& image = SlotImage();
  image[0] = static_cast<std::uint8_t>(data.size());
  image[1] = static_cast<std::uint8_t>(data.size() >> 8);
  std::memcpy(image.data() + kType2LengthSize, data.data(), data.size());
  if (std::int32_t code = AppendBytes(slot, end, image.data(), data.size() + kType2LengthSize);
      code != 0)
    return Done(slot, code);
  if (out)
    *out = DtfPosition{static_cast<std::uint32_t>(end + kType2LengthSize),
                       static_cast<std::uint16_t>(data.size())};
  return Done(slot, 0);
}

// Succeeds without touching the file: the record stays where it is and can still be read, and its
// space is not reused.
std::int32_t dtfDel2(DtfSlot* slot, const DtfPosition* /*position*/) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  return Done(slot, 0);
}

std::int32_t dtfGet2(DtfSlot* slot, DtfPosition* position, std::span<std::uint8_t> dest,
                     std::uint32_t offset, std::uint32_t count) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr) return Done(slot, kDbNotAllowed);
  std::uint16_t length = 0;
  if (std::int32_t code = StoredLength2(slot, *position, &length); code != 0)
    return Done(slot, code);
  if (position->length == 0) position->length = length;
  return Done(slot, ReadRecordBytes(slot, position->offset, length, dest, offset, count,
                                    OEM_TEXT("%s: dtfGet2: Tamaño de Registro insuficiente\n")));
}

std::int32_t dtfRewrite2(DtfSlot* slot, DtfPosition* position, std::span<const std::uint8_t> data) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  if (position == nullptr || !slot->file.writable()) return Done(slot, kDbNotAllowed);
  std::uint16_t length = 0;
  if (std::int32_t code = StoredLength2(slot, *position, &length); code != 0)
    return Done(slot, code);
  // As in dtfRewrite, the stored length decides: shorter data is refused and surplus data is
  // ignored.
  if (data.size() < length) return Done(slot, kDbNotAllowed);
  return Done(slot, WriteInPlace(slot, position->offset, data.data(), length));
}

namespace {
// The four operations of type 4 report success and do nothing. They do not even check the slot,
// and they leave positions and buffers as they were.
std::int32_t NoStore(DtfSlot*, DtfPosition*, std::span<const std::uint8_t>) {
  return 0;
}
std::int32_t NoDelete(DtfSlot*, const DtfPosition*) {
  return 0;
}
std::int32_t NoRead(DtfSlot*, DtfPosition*, std::span<std::uint8_t>, std::uint32_t, std::uint32_t) {
  return 0;
}
std::int32_t NoRewrite(DtfSlot*, DtfPosition*, std::span<const std::uint8_t>) {
  return 0;
}

constexpr DtfOps kType0Ops{dtfPut, dtfDel, dtfGet, dtfRewrite};
constexpr DtfOps kType2Ops{dtfPut2, dtfDel2, dtfGet2, dtfRewrite2};
constexpr DtfOps kType4Ops{NoStore, NoDelete, NoRead, NoRewrite};
}  // namespace

// Returns a table with static lifetime that the caller must not free, or nullptr for an unknown
// type, which has to be tested before use.
const DtfOps* DtfOpsForType(int type) {
  switch (type) {
    case kDtfTypeTable:
      return &kType0Ops;
    case kDtfTypePrefixed:
      return &kType2Ops;
    case kDtfTypeNone:
      return &kType4Ops;
    default:
      return nullptr;
  }
}

std::int32_t dtfFlush(DtfSlot* slot) {
  if (!DtfSlotValid(slot) || !slot->file.is_open()) return kDbDtfClosed;
  // Held-back blocks go to the file first, since File::Flush can only deal with what the file has
  // been given.
  DtfWriteBack(slot);
  return Done(slot, static_cast<std::int32_t>(slot->file.Flush()));
}

// `offset` is where the next slot header is looked for, not a record position. It is not checked
// here, and the code does not go through Done, so the environment's result stays as it was.
std::int32_t dtfSetScanOffset(DtfSlot* slot, std::uint32_t offset) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  slot->scan_offset = offset;
  return 0;
}

namespace {

// Reads the slot at the scan offset, live or deleted, and moves the offset on to the following
// slot. It relies on slots lying end to end, each as long as its size class says.
std::int32_t ScanStep(DtfSlot* slot, void* buffer, std::uint32_t size, DtfPosition* position,
                      std::int32_t* deleted, DtfScanCallback callback) {
  if (buffer && size) std::memset(buffer, 0, size);
  File& file = slot->file;
  // An offset of 0 means no offset was set, and the step then goes on from the file's current
  // position.
  if (slot->scan_offset != 0) file.Seek(slot->scan_offset, SeekFrom::kStart, nullptr);
  std::uint64_t at = file.position();
  std::uint8_t raw[kDtfHeaderSize];
  std::size_t done = 0;
  if (std::uint32_t code = file.Read(raw, sizeof raw, &done); code != 0)
    return static_cast<std::int32_t>(code);
  // No byte at all is the regular end of the scan, while a partial header is an error. In both
  // cases the scan offset stays as it was.
  if (done == 0) return kDbNoMoreRecords;
  if (done < sizeof raw) return kDbReadPastEnd;
  DtfRecordHeader h = DecodeRecordHeader(raw);
  if (!RecordHeaderValid(h)) {
    // Without a callback a bad header stops the scan. With one, the callback gets 1 and the bad
    // offset, then 2 and the offset where the scan resumes, or 3 and 0 if no further header could
    // be read.
    if (!callback) return kDbRecordHeaderDamaged;
    callback(1, static_cast<std::uint32_t>(at));
    // Resynchronise on the next valid header at an 8-byte boundary; the walk
    // ends at the end of the file.
    for (;;) {
      // Rounds down and then adds 8, so the walk always moves forward: from 1003 it goes to 1008,
      // and from 1008 to 1016.
      at = (at & ~std::uint64_t{7}) + 8;
      ReadResult r = ReadFileBytes(slot, at, raw, sizeof raw);
      if (r.got != Got::kAll) {
        callback(3, 0);
        if (r.got == Got::kError) return static_cast<std::int32_t>(r.code);
        return r.got == Got::kEmpty ? kDbNoMoreRecords : kDbReadPastEnd;
      }
      h = DecodeRecordHeader(raw);
      if (RecordHeaderValid(h)) break;
    }
    callback(2, static_cast<std::uint32_t>(at));
  }
  std::uint64_t next = at + SlotSize(h.size_class);
  // Clamped before the cast, since an offset past 32 bits would wrap round to the start of the
  // file and the scan would never end.
  slot->scan_offset = static_cast<std::uint32_t>(std::min(next, kMaxFileEnd));
  if (buffer && size) {
    // A small buffer gets the start of the record, without the fatal end dtfGet has for this. What
    // a large buffer has beyond the record stays zero from the memset above.
    std::size_t n = std::min<std::size_t>(h.length, size);
    ReadResult r = ReadFileBytes(slot, at + kDtfHeaderSize, buffer, n);
    // The scan offset has already moved on, so after a failed data read the next call continues
    // with the following slot.
    if (r.got != Got::kAll) return DataReadCode(r);
  }
  if (deleted) *deleted = h.status == kDtfDeleted ? 1 : 0;
  if (position) *position = DtfPosition{static_cast<std::uint32_t>(at + kDtfHeaderSize), h.length};
  return 0;
}

}  // namespace

std::int32_t dtfFileStepFirst0(DtfSlot* slot, void* buffer, std::uint32_t size,
                               DtfPosition* position, std::int32_t* deleted,
                               DtfScanCallback callback) {
  // Cleared before the slot is checked, so a failed first step never leaves an old position with
  // the caller.
  if (position) *position = DtfPosition{0, 0};
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  // The first slot follows directly after the table.
  slot->scan_offset = kDtfTableSize;
  return Done(slot, ScanStep(slot, buffer, size, position, deleted, callback));
}

// Continues wherever the last step or dtfSetScanOffset left the scan offset. The offset belongs to
// the slot, so callers sharing one slot also share one scan.
std::int32_t dtfFileStepNext0(DtfSlot* slot, void* buffer, std::uint32_t size,
                              DtfPosition* position, std::int32_t* deleted,
                              DtfScanCallback callback) {
  if (!DtfSlotValid(slot)) return kDbDtfClosed;
  return Done(slot, ScanStep(slot, buffer, size, position, deleted, callback));
}

void dbSetCheckData(DbEnvironment* env, bool on) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return;
  if (!on) {
    // Switching off frees the buffer; switching on again allocates a new one.
    e->verify_buffer.reset();
    e->check_data = false;
    return;
  }
  // A second call with `on` keeps the buffer it finds. check_data is set only after the buffer is
  // there, as ReadBack needs both.
  if (!e->verify_buffer) {
    if (AllocationFails()) DbFatalStatus2("No hay memoria en dbSetCheckData");
    e->verify_buffer.reset(new (std::nothrow) std::uint8_t[kVerifyBufferSize]);
    if (!e->verify_buffer) DbFatalStatus2("No hay memoria en dbSetCheckData");
  }
  e->check_data = true;
}

// Replaces any earlier hook, for all environments; nullptr removes it.
void SetReadBackHook(ReadBackHook hook) {
  g_read_back_hook = hook;
}

}  // namespace velor::engine
