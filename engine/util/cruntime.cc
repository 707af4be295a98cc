/*
 * Thin wrappers over C library and POSIX calls that mostly turn null or empty arguments into a
 * plain failure or no-op result before the real call. They share no state, so call order is free,
 * except that c_chdir changes the process-wide directory c_getcwd reports.
 */
#include "util/cruntime.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "path/path.h"
#include "util/open_retry.h"

namespace velor::util {

int c_access(const char* path, int mode) {
  if (!path) return -1;
  return ::access(ResolveOpenPath(path).c_str(), mode);
}

int c_atoi(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Capping at INT_MAX + 1 on every digit keeps v from overflowing and still leaves room for
    // INT_MIN: "-2147483648" stays exact, while "99999999999" is held at 2147483648 and cut to
    // INT_MAX below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

int c_chdir(const char* path) {
  if (!path) return -1;
  return ::chdir(path::Normalize(path).c_str());
}

int c_fclose(std::FILE* stream) {
  return stream ? std::fclose(stream) : EOF;
}

std::FILE* c_fopen(const char* path, const char* mode) {
  return OpenStream(path, mode);
}

std::size_t c_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream) {
  if (!stream) return 0;
  return std::fwrite(data, size, count, stream);
}

char* c_getcwd(char* buffer, int size) {
  if (size <= 0 && buffer) return nullptr;
  // A null buffer goes in with size 0, for which glibc allocates the result; the caller must then
  // free it.
  return ::getcwd(buffer, buffer ? static_cast<std::size_t>(size) : 0);
}

int c_getdisk() {
  return 2;
}
int c_setdisk(int) {
  return 5;
}

int c_memcmp(const void* a, const void* b, std::size_t count) {
  // A zero count compares equal without touching either pointer, so both may be null.
  return count ? std::memcmp(a, b, count) : 0;
}

void c_qsort(void* items, std::size_t count, std::size_t width, CompareFn compare) {
  if (!items || count < 2 || width == 0 || !compare) return;
  std::qsort(items, count, width, compare);
}

long c_strtol(const char* text, char** end, int base) {
  return std::strtol(text, end, base);
}

void* BinarySearch(const void* key, const void* items, std::size_t count, std::size_t width,
                   CompareFn compare) {
  if (!items || count == 0 || width == 0 || !compare) return nullptr;
  // Items must already be ordered by the same compare; among equal items, which one is returned is
  // unspecified.
  return std::bsearch(key, items, count, width, compare);
}

}  // namespace velor::util
