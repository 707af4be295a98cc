#include "ui/font.h"

namespace velor::ui {

namespace {
bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}
}  // namespace

std::string SubstituteFamily(std::string_view windows_name) {
  static constexpr struct {
    std::string_view windows, installed;
  } kFamilies[] = {
      {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const auto& f : kFamilies)
    if (SameAsciiText(windows_name, f.windows)) return std::string(f.installed);
  return std::string(windows_name);
}

}  // namespace velor::ui
