// Case-blind comparison of ASCII names (colour and font names), the same
// under every locale: only 'a'..'z' fold.
#pragma once

#include <cstddef>
#include <string_view>

namespace velor::ui {

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace velor::ui
