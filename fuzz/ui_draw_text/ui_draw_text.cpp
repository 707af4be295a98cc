// DrawText layout and colour texts on any bytes: no crash, no endless loop,
// and the laid-out runs keep every visible byte of the text in order.
//
// Input: two bytes of DT_ flags, one of rectangle width, one of font size
// (high bit: bold), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/color.h"
#include "ui/draw_text.h"
#include "ui/errors.h"
#include "ui/headless/test_font.h"

namespace {

using namespace velor::ui;

std::string Visible(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned format = data[0] | (data[1] << 8);
  const int width = static_cast<int>(data[2]) - 16;
  Font font{"Arial", data[3] & 0x3F, static_cast<FontStyles>((data[3] & 0x80) ? kBold : 0),
            clBlack};
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  const FontMetrics m = headless::TestFontMetrics(font, 96);
  const Rect rect{0, 0, width, 100};
  TextLayout layout = LayoutText(m, text, rect, format);

  const int line = m.tm.height + ((format & DT_EXTERNALLEADING) ? m.tm.external_leading : 0);
  Check(layout.height == layout.lines * line);
  Check(layout.calc_rect.right == layout.widest);
  std::string drawn;
  for (const LaidOutRun& run : layout.runs) {
    Check(run.underline_at < static_cast<int>(run.text.size()));
    Check(run.width == TextWidth(m, run.text));
    drawn += run.text;
  }
  if ((format & DT_NOPREFIX) && !(format & DT_END_ELLIPSIS)) Check(Visible(drawn) == Visible(text));

  try {
    Color c = StringToColor(text);
    Check(StringToColor(ColorToString(c)) == c);
  } catch (const ConvertError&) {
  }
  return 0;
}
