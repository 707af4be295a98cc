/*
 * Cuts a text at its first line break and at the character limit, then lets the canvas measure
 * that piece and clamps the result.
 */
#include "foundation/textwidth.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace velor::foundation {

std::uint16_t TextWidthLine(ui::Canvas* canvas, const char* text, std::uint32_t n) {
  if (!canvas || !text || !*text) return 0;
  std::size_t length = std::strcspn(text, "\r\n");
  if (n != 0) length = std::min<std::size_t>(length, n);
  int width = canvas->TextWidth(std::string_view(text, length));
  return static_cast<std::uint16_t>(std::clamp(width, 0, 65535));
}

}  // namespace velor::foundation
