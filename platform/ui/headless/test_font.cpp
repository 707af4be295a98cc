/*
 * Derives all metrics by integer arithmetic from the font's size, its bold flag and the dpi.
 */
#include "ui/headless/test_font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace velor::ui::headless {

FontMetrics TestFontMetrics(const Font& font, int dpi) {
  // Any 32-bit size can come from a settings file: scale in 64 bits, then
  // keep the em height within 1..32767.
  const std::int64_t scaled =
      (std::llabs(static_cast<std::int64_t>(font.size)) * std::max(1, dpi) + 36) / 72;
  // The 36 added above is half of 72 and rounds half up: size 9 or -9 at 96 dpi gives 900 / 72 =
  // 12.
  const int px = static_cast<int>(std::clamp<std::int64_t>(scaled, 1, 32767));
  const int bold = (font.style & kBold) ? 1 : 0;
  // Bold is added after the minimum of 1, so at px 1 a bold narrow byte is 2 wide.
  const int narrow = std::max(1, (px + 2) / 4) + bold;
  const int normal = std::max(1, (px + 1) / 2) + bold;
  const int wide = std::max(1, (3 * px + 2) / 4) + bold;

  FontMetrics m;
  m.tm.ascent = px;
  m.tm.descent = (px + 2) / 4;
  m.tm.height = m.tm.ascent + m.tm.descent;
  m.tm.external_leading = (px + 4) / 8;
  m.tm.ave_char_width = normal;
  m.tm.max_char_width = wide;
  m.advance.fill(normal);
  for (unsigned char c : std::string_view(" !'(),-./:;I[]`fijlrt|")) m.advance[c] = narrow;
  for (unsigned char c : std::string_view("%@MWmw")) m.advance[c] = wide;
  return m;
}

}  // namespace velor::ui::headless
