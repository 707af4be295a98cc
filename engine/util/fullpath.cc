#include "util/fullpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "path/path.h"

namespace velor::util {

bool FullPath(const char* path, std::string* out) {
  if (!path || !*path) return false;
  std::string p = path::Normalize(path);
  if (p[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return false;
    std::string absolute = cwd;
    std::free(cwd);
    absolute += '/';
    absolute += p;
    p = std::move(absolute);
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string result;
  for (const std::string& part : parts) {
    result += '/';
    result += part;
  }
  if (result.empty()) {
    result.assign(1, '/');
  } else {
    struct stat st;
    if (::stat(result.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) result += '/';
  }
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
