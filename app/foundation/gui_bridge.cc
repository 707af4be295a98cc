#include "foundation/gui_bridge.h"

#include <cstdio>
#include <string>

namespace velor::foundation::detail {
namespace {
std::string LineBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
}  // namespace

void ShowErrorBox(const char* caption, std::string_view text) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "Error", LineBreaks(text).c_str());
}

void ShowInfoBox(const char* caption, std::string_view text) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", LineBreaks(text).c_str());
}

}  // namespace velor::foundation::detail
