// Readers of the unit, levy and excise lists the main program keeps: rows
// separated by ';', columns by a tab, read with the field-buffer rules.
#include <cstring>

#include "agr_internal.h"
#include "util/rsbuf.h"

namespace vask {

char* GetListPart(const char* list, int row, int column, char* dest, std::size_t capacity) {
  if (list == nullptr || dest == nullptr || row < 0 || column < 0 || capacity == 0) return nullptr;
  const char* row_start;
  int length;
  if (velor::util::ListGet(list, row, 0, &row_start, &length) != 0) return nullptr;
  // A column exists when the row has that many tabs before its end.
  int tabs = 0;
  for (const char* p = row_start; *p && *p != ';'; ++p) tabs += *p == '\t';
  if (column > tabs) return nullptr;
  const char* start;
  if (velor::util::ListGet(list, row, column, &start, &length) != 0) return nullptr;
  if (static_cast<std::size_t>(length) >= capacity) return nullptr;
  std::memcpy(dest, start, length);
  dest[length] = 0;
  return dest;
}

}  // namespace vask

extern "C" {

char* AgrGetUnit(const char* list, int i, char* dest, int capacity) {
  if (capacity <= 0 || i < 0) return nullptr;
  return vask::GetListPart(list, 0, i + 1, dest, static_cast<std::size_t>(capacity));
}

char* AgrGetExac(const char* list, int i, char* dest, int capacity) {
  return AgrGetUnit(list, i, dest, capacity);
}

char* AgrGetIEData(const char* list, int row, int column, char* dest) {
  // No capacity: the caller gives room for the whole list, which any column fits.
  if (list == nullptr) return nullptr;
  return vask::GetListPart(list, row, column, dest, std::strlen(list) + 1);
}

int AgrGetIENotaCount(const char* list) {
  return velor::util::ListCount(list, nullptr);
}

}  // extern "C"
