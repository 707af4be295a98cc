#include "ui/xjustf.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ui/draw_text.h"

namespace velor::navi {

namespace {

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

// One line as it is fitted: bytes [start, end) are drawn; the next line
// starts at `next`.
struct FittedLine {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  bool closing = false;  // ended by a hard break or by the end of the text
};

FittedLine FitLine(ui::Canvas& dc, std::string_view text, std::size_t start, int width) {
  FittedLine line;
  line.start = start;
  std::size_t i = start;
  int sum = 0;
  for (; i < text.size(); ++i) {
    if (IsBreak(text[i])) break;
    const int w = dc.TextExtent(text.substr(i, 1)).width;
    if (sum + w > width) break;
    sum += w;
  }
  if (i == text.size() || IsBreak(text[i])) {
    line.closing = true;
    line.end = i;
    line.next = i + 1;  // past the break byte (past the end: no more lines)
    return line;
  }

  // Byte i does not fit. Inside a word, go back to the blank before it.
  std::size_t cut = std::max(i, start + 1);  // a line takes at least one byte
  if (cut == i && text[i - 1] != ' ' && text[i] != ' ') {
    for (std::size_t b = i; b-- > start;) {
      if (text[b] == ' ') {
        cut = b;
        break;
      }
    }
  }
  std::size_t end = cut;
  while (end > start && text[end - 1] == ' ') --end;
  line.end = end;
  line.next = cut;
  while (line.next < text.size() && text[line.next] == ' ') ++line.next;
  return line;
}

}  // namespace

int DrawJustifiedText(ui::Canvas& dc, const char* text, int count, ui::Rect& rect,
                      unsigned format) {
  if (!text) return 0;
  const std::string_view all(text, count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
  if ((format & (ui::DT_EDITCONTROL | ui::DT_WORDBREAK)) != (ui::DT_EDITCONTROL | ui::DT_WORDBREAK))
    return ui::DrawText(dc, all, rect, format);

  const bool measuring = (format & ui::DT_CALCRECT) != 0;
  const int width = rect.Width();
  const ui::TextMetrics& tm = dc.Metrics().tm;
  const int line_height = tm.height + ((format & ui::DT_EXTERNALLEADING) ? tm.external_leading : 0);
  const int limit = rect.bottom - rect.top + 1;

  int y = 0;
  int widest = 0;
  for (std::size_t pos = 0; pos < all.size();) {
    const FittedLine line = FitLine(dc, all, pos, width);
    const std::string_view drawn = all.substr(line.start, line.end - line.start);
    const int line_width = dc.TextExtent(drawn).width;
    if (measuring) {
      widest = std::max(widest, line_width);
    } else {
      const int blanks = static_cast<int>(std::count(drawn.begin(), drawn.end(), ' '));
      if (!line.closing && blanks > 0) dc.SetTextJustification({width - line_width, blanks});
      if (line_width <= width) dc.TextOut(rect.left, rect.top + y, drawn);
      dc.SetTextJustification({0, 0});
    }
    pos = line.next;
    y += line_height;
    if (!measuring && limit < y + line_height) break;
  }

  if (measuring) {
    rect.bottom = rect.top + y;
    if (widest > width) rect.right = rect.left + widest;
  }
  return y;
}

}  // namespace velor::navi
