/*
 * Finds a text by its number with a binary search over a sorted array built at compile time. The
 * entries list is included twice, first to define one converted constant per text, then to pair
 * each number with a pointer to its constant. The loading functions copy through a local buffer of
 * kStrLoadLimit bytes, so a longer text is cut before it is returned or used as a format.
 */
#include "foundation/strtable.h"

#include <algorithm>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/vtprintf.h"

namespace velor::foundation {
namespace {

// Each text converted to Windows-1252 at compile time.
#define VELOR_STRING(id, text) constexpr auto kText##id = ::velor::codepage::Ansi(text);
#include "foundation/strtable_entries.inc"
#undef VELOR_STRING

struct Entry {
  int id;
  const char* text;
};

constexpr Entry kEntries[] = {
#define VELOR_STRING(id, text) {id, kText##id.c_str()},
#include "foundation/strtable_entries.inc"
#undef VELOR_STRING
};

// The binary search in FindStr relies on this order; with a repeated number it would reach only
// the first of the equal entries.
constexpr bool StrictlyAscending() {
  for (std::size_t i = 1; i < std::size(kEntries); ++i)
    if (kEntries[i - 1].id >= kEntries[i].id) return false;
  return true;
}
static_assert(StrictlyAscending(), "string-table numbers must ascend without repeats");

}  // namespace

const char* FindStr(int id) {
  auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                             [](const Entry& e, int key) { return e.id < key; });
  if (it == std::end(kEntries) || it->id != id) return nullptr;
  return it->text;
}

int LoadStr(int id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const char* text = FindStr(id);
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  std::size_t n = std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

std::string LoadStrStr(int id) {
  char buffer[kStrLoadLimit];
  int n = LoadStr(id, buffer, kStrLoadLimit);
  return std::string(buffer, n);
}

char* LoadStrFmt(char* buffer, int size, int id, VtArgs args) {
  char format[kStrLoadLimit];
  // LoadStr gives 0 for an empty entry as well as a missing one, so only this lookup tells them
  // apart.
  if (!FindStr(id)) return nullptr;
  LoadStr(id, format, kStrLoadLimit);
  vtsnprintf(buffer, size, format, args);
  return buffer;
}

std::string LoadStrFmtStr(int id, VtArgs args) {
  if (!FindStr(id)) return {};
  char format[kStrLoadLimit];
  LoadStr(id, format, kStrLoadLimit);
  return VtFormat(format, args);
}

}  // namespace velor::foundation
