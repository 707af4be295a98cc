/*
 * Sets the state a keyed read starts from: the selected key, and a search key of bytes plus a
 * length, both kept in the handle. Numbers go through SetLeading, while text and formatted keys
 * end in dbSetKeyOpaque. A key taken from a record is built with the layout of the selected key,
 * so dbSelectKey has to come first. dbRegisterSortSeq works on an environment instead, storing or
 * replacing a sort table by name.
 */
#include "search_key.h"

#include <cstring>
#include <new>

#include "codes.h"
#include "env.h"
#include "fatal.h"
#include "handle.h"
#include "idf_format.h"
#include "idf_open.h"
#include "key_compare.h"
#include "oem_text.h"
#include "sort_seq.h"
#include "util/format.h"

namespace velor::engine {
namespace {

// Writes `n` little-endian bytes of `bits` over the start of the search key.
std::int32_t SetLeading(DbHandle* h, std::uint64_t bits, std::size_t n) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  // Shifting makes the byte order independent of the host: 258 with `n` 2 stores 2, then 1.
  for (std::size_t i = 0; i < n; ++i) h->search_key[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  h->search_key_length = static_cast<std::uint8_t>(n);
  return SetResult(env, 0);
}

}  // namespace

std::int32_t dbSelectKey(DbHandle* h, std::int32_t key) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  // The key count comes from the header, so this check has to follow the reopen above.
  if (key < 0 || key >= idf::Header(h->header.get()).key_count()) return SetResult(env, kDbBadKey);
  h->selected_key = static_cast<std::uint8_t>(key);
  return SetResult(env, 0);
}

std::int32_t dbSetKeyOpaque(DbHandle* h, const void* bytes, std::int32_t length) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (bytes == nullptr || length < 0)
    DbFatal(env, kDbBadKeySize, OEM_TEXT("dbSetKeyOpaque: Tamaño de clave inválido\n"));
  // The cap also lets the length fit its one-byte field: 120 bytes given store 96 and a length of
  // 96.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), kKeyBytes);
  h->search_key.fill(0);
  std::memcpy(h->search_key.data(), bytes, n);
  h->search_key_length = static_cast<std::uint8_t>(n);
  return SetResult(env, 0);
}

std::int32_t dbSetKeyDouble(DbHandle* h, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return SetLeading(h, bits, 8);
}

std::int32_t dbSetKeyInt(DbHandle* h, std::int32_t value) {
  // Going through 32 unsigned bits keeps the pattern of a negative value: -2 is stored as FE FF FF
  // FF.
  return SetLeading(h, static_cast<std::uint32_t>(value), 4);
}

std::int32_t dbSetKeyLong(DbHandle* h, std::int32_t value) {
  return SetLeading(h, static_cast<std::uint32_t>(value), 4);
}

std::int32_t dbSetKeyShort(DbHandle* h, std::uint16_t value) {
  return SetLeading(h, value, 2);
}

std::int32_t dbSetKeyString(DbHandle* h, const char* text) {
  // A null text skips strlen and is left to dbSetKeyOpaque's own check; an empty text is valid and
  // gives length 0.
  const std::int32_t length = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
  return dbSetKeyOpaque(h, text, length);
}

std::int32_t dbSetKeyRecord(DbHandle* h, std::span<const std::uint8_t> record) {
  std::int32_t code = 0;
  DbEnvironment* env = EnterFileOperation(h, &code);
  if (!env) return code;
  if (record.data() == nullptr || record.empty()) return SetResult(env, 0);
  idf::Header header(h->header.get());
  // The bytes follow the key selected now; selecting another one later does not rebuild them.
  const KeyLayout layout = KeyLayout::From(header, h->selected_key);
  KeyBuffer bytes;
  BuildKeyBytes(layout, record, bytes);
  h->search_key = bytes;
  h->search_key_length = layout.key_length;
  return SetResult(env, 0);
}

std::int32_t dbSetKeyRecord(DbHandle* h, const void* record) {
  // The handle is checked here already because its minimum record length is read before the other
  // overload runs.
  ValidateHandle(h);
  const std::size_t n = record ? h->min_record_length : 0;
  return dbSetKeyRecord(h,
                        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(record), n));
}

std::int32_t dbVSetKey(DbHandle* h, const char* format, va_list args) {
  char text[kKeyBytes + 1] = {};
  // The buffer has one byte more than a key for the terminating zero. A negative result becomes
  // length 0, since dbSetKeyOpaque treats a negative length as fatal.
  const int n = velor::util::VFormatBuf(text, sizeof text, format, args);
  return dbSetKeyOpaque(h, text, n < 0 ? 0 : n);
}

std::int32_t dbSetKey(DbHandle* h, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::int32_t code = dbVSetKey(h, format, args);
  va_end(args);
  return code;
}

std::int32_t dbRegisterSortSeq(DbEnvironment* env, const char* name, const std::uint8_t* table) {
  DbEnvironment* e = RequireEnv(env);
  if (!e) return kDbNotAllowed;
  if (!name || !table) return SetResult(e, kDbNotAllowed);
  std::array<std::uint8_t, 256> copy;
  std::memcpy(copy.data(), table, copy.size());
  // Looking for the name first lets a known sequence be replaced even when no place is left.
  if (const SortSequence* found = FindSortSequence(e, name)) {
    const_cast<SortSequence*>(found)->table = copy;  // `e` is ours to change
    return SetResult(e, 0);
  }
  try {
    return SetResult(e, AddSortSequence(e, name, copy));
  } catch (const std::bad_alloc&) {
    return SetResult(e, kDbNoMemory);
  }
}

}  // namespace velor::engine
