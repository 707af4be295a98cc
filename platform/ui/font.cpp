/*
 * Looks a Windows face name up in a fixed table, first match wins, and hands back an owned copy,
 * so the result outlives the view passed in.
 */
#include "ui/font.h"

#include "ui/ascii_text.h"

namespace velor::ui {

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
