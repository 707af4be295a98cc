#include "ui/outside_text.h"

#include "codepage/codepage.h"

namespace velor::updater::gui {

std::string CutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  if (codepage::IsValidUtf8(text)) {
    // Back to the lead byte of the character that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace velor::updater::gui
