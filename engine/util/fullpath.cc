/*
 * Turns a path into an absolute one and marks existing directories; the buffer form takes its
 * result from the string form and only adds the copying.
 */
#include "util/fullpath.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "path/path.h"

namespace velor::util {

bool FullPath(const char* path, std::string* out) {
  if (!path) return false;
  std::string result;
  if (!path::Absolute(path, &result)) return false;
  struct stat st;
  // stat() follows links, so a link to a directory also gets the '/'; a failed stat() just leaves
  // it off.
  if (result != "/" && ::stat(result.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) result += '/';
  if (out) *out = result;
  return true;
}

char* FullPath(char* out, std::size_t capacity, const char* path) {
  std::string full;
  if (!FullPath(path, &full)) return nullptr;
  if (!out) {
    char* copy = static_cast<char*>(std::malloc(full.size() + 1));
    if (copy) std::memcpy(copy, full.c_str(), full.size() + 1);
    return copy;
  }
  if (full.size() + 1 > capacity) return nullptr;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return out;
}

}  // namespace velor::util
