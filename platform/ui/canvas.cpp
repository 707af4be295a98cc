/*
 * Measures text by summing per-byte font advances, places glyphs and runs, and builds a frame from
 * filled strips. GlyphOffsets ends with the run's width including justification, which TextWidth
 * leaves out. RunTopLeft shifts a reference point by such a width and the font's height or ascent.
 */
#include "ui/canvas.h"

namespace velor::ui {

int TextWidth(const FontMetrics& m, std::string_view text) {
  int w = 0;
  for (unsigned char c : text) w += m.Advance(c);
  return w;
}

int Canvas::TextWidth(std::string_view text) {
  return ui::TextWidth(Metrics(), text);
}

void Canvas::FrameRect(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  FillRect({r.left, r.top, r.right, r.top + 1});
  FillRect({r.left, r.bottom - 1, r.right, r.bottom});
  FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1});
  FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1});
}

Size Canvas::TextExtent(std::string_view text) {
  const FontMetrics& m = Metrics();
  return {ui::TextWidth(m, text), m.tm.height};
}

std::vector<int> GlyphOffsets(const FontMetrics& m, std::string_view text, Justification j) {
  std::vector<int> offsets;
  offsets.reserve(text.size() + 1);
  int x = 0;
  int blank = 0;
  // With extra 7 and breaks 3, share is 2 and remainder 1, so the blanks widen by 3, 2 and 2.
  const int share = j.breaks > 0 ? j.extra / j.breaks : 0;
  const int remainder = j.breaks > 0 ? j.extra % j.breaks : 0;
  for (unsigned char c : text) {
    offsets.push_back(x);
    x += m.Advance(c);
    if (c == ' ' && blank < j.breaks) {
      x += share + (blank < remainder ? 1 : 0);
      ++blank;
    }
  }
  offsets.push_back(x);
  return offsets;
}

Point RunTopLeft(const TextMetrics& tm, Point at, unsigned align, int width) {
  Point p = at;
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so its full mask is tested first; likewise
  // TA_BASELINE (24) contains TA_BOTTOM (8).
  if ((align & TA_CENTER) == TA_CENTER)
    p.x -= width / 2;
  else if (align & TA_RIGHT)
    p.x -= width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    p.y -= tm.ascent;
  else if (align & TA_BOTTOM)
    p.y -= tm.height;
  return p;
}

}  // namespace velor::ui
