// Any bytes read as a font text either raise the conversion error or give a
// font that can be realised (test-font metrics); that font written as a font
// text reads back as the same font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/exceptions.h"
#include "ui/exfont.h"
#include "ui/headless/test_font.h"

using velor::foundation::EConvertError;
using velor::navi::FontToText;
using velor::navi::TextToFont;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  velor::ui::Font font;
  try {
    TextToFont(font, text);
  } catch (const EConvertError&) {
    return 0;
  }
  const velor::ui::FontMetrics m = velor::ui::headless::TestFontMetrics(font, 600);
  if (m.tm.height < 1) std::abort();
  const std::string written = FontToText(font);
  if (written.size() > 255) return 0;  // the reader keeps 255 bytes
  velor::ui::Font back{"other", 1, velor::ui::kItalic, velor::ui::clBlack};
  TextToFont(back, written);  // a written text always converts
  if (!(back == font)) std::abort();
  return 0;
}
