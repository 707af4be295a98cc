// The program's string table: numbered Spanish texts compiled into the
// program (Windows-1252), which its messages, errors, captions and button
// texts load by number. Entries live in strtable_entries.inc, the one list
// that every module extends with its own numbers.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/vtarg.h"

namespace velor::foundation {

// Room of the buffer every string-table load goes through: a text keeps at
// most kStrLoadLimit - 1 characters.
inline constexpr int kStrLoadLimit = 1024;

// The whole text of entry `id`, or nil when the table has none. The text
// lives as long as the program.
const char* FindStr(int id);

// Copies entry `id` into `buffer` of `size` bytes (at most size - 1
// characters and a terminator) and returns the number of characters; 0 when
// the entry is missing or empty, or size is 0 (then nothing is written).
int LoadStr(int id, char* buffer, int size);

// Entry `id` as loaded through the 1024-byte buffer; empty when missing.
std::string LoadStrStr(int id);

// Loads entry `id` (1024-byte limit) and formats it with vtsnprintf into
// `buffer` of `size` bytes. A missing entry writes nothing and gives nil;
// else gives `buffer`.
char* LoadStrFmt(char* buffer, int size, int id, VtArgs args);
template <std::size_t N>
char* LoadStrFmt(char (&buffer)[N], int id, VtArgs args) {
  return LoadStrFmt(buffer, static_cast<int>(N), id, args);
}

// Entry `id` formatted with `args`, without a length limit on the result;
// empty when the entry is missing.
std::string LoadStrFmtStr(int id, VtArgs args);

}  // namespace velor::foundation
