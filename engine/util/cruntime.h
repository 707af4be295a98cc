// Forwards of common runtime routines that the engine exports as c_* for the
// main program (the export layer adds the extern "C" names), and the binary
// search the engine uses. Each returns what its runtime namesake returns.
//
// Paths accept '\' as an alias of '/'; c_access and c_fopen find the last
// component ignoring ASCII case when the exact name does not exist. There
// are no drives: c_getdisk always returns 2 (C:) and c_setdisk always 5.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velor::util {

using CompareFn = int (*)(const void*, const void*);

int c_access(const char* path, int mode);
// Text to int without the locale: blanks, sign, digits; saturates at the
// int range instead of overflowing.
int c_atoi(const char* text);
int c_chdir(const char* path);
int c_fclose(std::FILE* stream);
// Through the retrying stream open.
std::FILE* c_fopen(const char* path, const char* mode);
std::size_t c_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream);
char* c_getcwd(char* buffer, int size);
int c_getdisk();
int c_memcmp(const void* a, const void* b, std::size_t count);
// The compare routine goes straight to qsort: sorts may nest.
void c_qsort(void* items, std::size_t count, std::size_t width, CompareFn compare);
int c_setdisk(int drive);
long c_strtol(const char* text, char** end, int base);

// bsearch with the caller's compare routine; null when not found.
void* BinarySearch(const void* key, const void* items, std::size_t count, std::size_t width,
                   CompareFn compare);

}  // namespace velor::util
