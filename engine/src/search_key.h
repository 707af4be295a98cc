// The handle's selected key and search key, and the environment's sort
// sequences.
//
// The search key is 96 bytes and a length 0..96 (0: no search key). Every
// setter starts with the handle check and the reopen of a temporarily closed
// handle; a failed reopen returns its code and changes nothing. Each call
// leaves its result as the environment's last error.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <span>

namespace velor::engine {

struct DbEnvironment;
struct DbHandle;

// Selects key `key` for searches and moves: 0, or 17786 when it is negative
// or not below the key count. Kept across temporary closes; the cursor is
// left as it is (the next move re-locates it in the new key).
std::int32_t dbSelectKey(DbHandle* h, std::int32_t key);

// Zeroes the 96 bytes, then copies min(length, 96) bytes: 0. NULL bytes or a
// negative length end the process (17813).
std::int32_t dbSetKeyOpaque(DbHandle* h, const void* bytes, std::int32_t length);

// Write their value (little-endian) over the first bytes of the search key
// and set its length to the value's size, leaving the later bytes as they
// were: 8, 4, 4 and 2 bytes.
std::int32_t dbSetKeyDouble(DbHandle* h, double value);
std::int32_t dbSetKeyInt(DbHandle* h, std::int32_t value);
std::int32_t dbSetKeyLong(DbHandle* h, std::int32_t value);
std::int32_t dbSetKeyShort(DbHandle* h, std::uint16_t value);
// dbSetKeyOpaque with the text and its length (NULL is fatal as there).
std::int32_t dbSetKeyString(DbHandle* h, const char* text);
// The selected key's bytes built from `record` (bytes the span does not hold
// count as zero), length = the key length. An empty span changes nothing.
std::int32_t dbSetKeyRecord(DbHandle* h, std::span<const std::uint8_t> record);
// The export's form: `record` (NULL changes nothing) must hold the handle's
// minimum record length (the largest end of any key part).
std::int32_t dbSetKeyRecord(DbHandle* h, const void* record);
// Formats with the engine's formatter into 96 characters at most and sets
// the text as the search key.
std::int32_t dbSetKey(DbHandle* h, const char* format, ...);
std::int32_t dbVSetKey(DbHandle* h, const char* format, va_list args);

// Registers `table` under `name` in `env` (NULL: the default environment,
// fatal when it cannot be made): a name already there (compared ignoring
// ASCII case) gets the new table; else 17807 when both places are taken.
// 17785 for a NULL name or table. Only creation reads these tables: searches
// use the copy in each index header.
std::int32_t dbRegisterSortSeq(DbEnvironment* env, const char* name, const std::uint8_t* table);

}  // namespace velor::engine
