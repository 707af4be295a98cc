// Absolute, normalised paths. There are no drives: a path starting with '/'
// (or '\') is taken as it is, any other is appended to the current directory.
// "." components are dropped, ".." removes the previous one (".." above the
// root fails), repeated and trailing separators go (the root stays "/"), '\'
// becomes '/', case is kept, and a path naming an existing directory ends in
// '/'.
#pragma once

#include <cstddef>
#include <string>

namespace velor::util {

// Writes the full path of `path` into `out` of `capacity` bytes and returns
// `out`; with a null `out` returns a new text that the caller frees with
// free(). Null when `path` is null or empty, ".." climbs above the root, the
// current directory cannot be read, or the result (with its NUL) does not
// fit in `capacity`.
char* FullPath(char* out, std::size_t capacity, const char* path);

// The same as a std::string; false (and `out` untouched) on failure.
bool FullPath(const char* path, std::string* out);

}  // namespace velor::util
