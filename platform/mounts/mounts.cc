/*
 * Turns mountinfo text into a sorted list, free of duplicates, of the folders where media are
 * mounted. MediaRoots reads the whole file and hands it to ParseMountInfo, which takes the fifth
 * field of each line, decodes it and keeps it when the path has an accepted shape. Decoding comes
 * before the shape check, so the check judges the real name.
 */
#include "mounts/mounts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace velor::mounts {
namespace {

// Decodes mountinfo's octal escapes; false on a malformed one.
bool Unescape(std::string_view field, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    int v = 0;
    for (int k = 1; k <= 3; ++k) {
      if (i + k >= field.size()) return false;
      char d = field[i + k];
      if (d < '0' || d > '7') return false;
      // For "\040" the value goes 0, 4, 32, which is a blank.
      v = v * 8 + (d - '0');
    }
    // Three octal digits can reach 511, more than a byte holds, and a NUL would end the path early
    // in a system call.
    if (v == 0 || v > 255) return false;
    out->push_back(static_cast<char>(v));
    // Skips the digits; the loop's own step passes the backslash.
    i += 3;
  }
  return true;
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 1;
  // The test is <= so that a trailing '/' yields an empty last component: "/media/" gives "media"
  // and "", which IsMedium refuses.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsMedium(const std::string& point) {
  if (point.size() < 2 || point[0] != '/') return false;
  std::vector<std::string_view> parts = Components(point);
  for (std::string_view p : parts)
    if (p.empty() || p == "." || p == "..") return false;
  // The fixed names count too: /run/media/root/DISK has four components.
  std::size_t n = parts.size();
  if (parts[0] == "media") return n == 2 || n == 3;
  if (parts[0] == "mnt") return n == 2;
  if (parts[0] == "run") return n == 4 && parts[1] == "media";
  return false;
}

}  // namespace

std::vector<std::string> ParseMountInfo(std::string_view text) {
  std::vector<std::string> roots;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Fields are separated by single blanks; the fifth is the mount point.
    std::string_view field;
    std::size_t start = 0;
    int index = 0;
    bool found = false;
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      if (index == 4) {
        field = line.substr(start, end - start);
        found = true;
        break;
      }
      ++index;
      start = end + 1;
    }
    std::string point;
    if (!found || !Unescape(field, &point) || !IsMedium(point)) continue;
    roots.push_back(point + "/");
  }
  std::sort(roots.begin(), roots.end());
  // unique drops only neighbouring equals, so the sort has to come first.
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

std::vector<std::string> MediaRoots() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseMountInfo(text.str());
}

}  // namespace velor::mounts
