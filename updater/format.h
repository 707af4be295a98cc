// printf into a std::string of whatever length the text takes.
#pragma once

#include <cstdio>
#include <string>

namespace velor::updater {

template <typename... A>
std::string FormatText(const char* format, A... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace velor::updater
