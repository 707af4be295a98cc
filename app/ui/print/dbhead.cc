/*
 * Draws the fixed top and bottom of a printed sheet and leaves the space between them to the
 * caller by narrowing its rectangle. Header and footer each switch the canvas to the list font
 * through a scoped object, take one line height from it and place text and rule by that height, so
 * the layout follows the printer's resolution. The header changes only the top edge and the footer
 * only the bottom one, so either may be drawn first.
 */
#include "ui/print/dbhead.h"

#include <algorithm>
#include <cstdio>

#include "codepage/codepage.h"
#include "ui/draw_text.h"
#include "ui/exfont.h"
#include "ui/platform.h"

namespace velor::navi {

namespace {

// Sets the canvas font to Arial 10 (style cleared, colour kept) for its
// lifetime and gives the line height.
class ListFont {
 public:
  explicit ListFont(ui::Canvas& canvas) : canvas_(canvas), saved_(canvas.GetFont()) {
    // Starting from the current font, not a new one, is what keeps the colour.
    ui::Font font = saved_;
    TextToFont(font, "Arial@10");
    canvas_.SetFont(font);
    // Measured after SetFont, so that the height is that of Arial 10 and not of the caller's font.
    const ui::FontMetrics& m = canvas_.Metrics();
    line_height_ = canvas_.TextExtent("Wg").height + m.tm.external_leading;
  }
  // Runs on an exception too, so a failed draw does not leave the list font behind.
  ~ListFont() { canvas_.SetFont(saved_); }
  ListFont(const ListFont&) = delete;
  ListFont& operator=(const ListFont&) = delete;
  int LineHeight() const { return line_height_; }

 private:
  ui::Canvas& canvas_;
  ui::Font saved_;
  int line_height_ = 0;
};

void Rule(ui::Canvas& canvas, int left, int right, int y) {
  canvas.MoveTo({left, y});
  canvas.LineTo({right, y});
}

}  // namespace

std::string DateTimeToStr(const ui::DateTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %d:%02d:%02d", t.day, t.month, t.year,
                t.hour, t.minute, t.second);
  return buffer;
}

void PrintPageHeader(ui::Printer& printer, const char* title, ui::Rect& rect) {
  ui::Canvas& canvas = printer.GetCanvas();
  ListFont font(canvas);
  const int h = font.LineHeight();
  ui::Rect line{rect.left, rect.top, rect.right, rect.top + h};
  ui::Rect left = line;
  const int t1 = ui::DrawText(canvas, title ? title : "", left, 0);
  const std::string stamp = DateTimeToStr(ui::Platform().Now()) +
                            std::string(codepage::Ansi("  Página ")) +
                            std::to_string(printer.PageNumber());
  ui::Rect right = line;
  const int t2 = ui::DrawText(canvas, stamp, right, ui::DT_RIGHT);
  // The rule sits directly under the taller text, without the leading: with a text height of 104
  // and h = 114, a top of 50 gives a rule at 154 and a new top of 382.
  rect.top += std::max(t1, t2);
  Rule(canvas, rect.left, rect.right, rect.top);
  rect.top += 2 * h;
}

void PrintPageFooter(ui::Printer& printer, const char* text, ui::Rect& rect) {
  ui::Canvas& canvas = printer.GetCanvas();
  ListFont font(canvas);
  const int h = font.LineHeight();
  // With h = 114 and a bottom of 7016, the rule is at 6788, the text line starts at 6902 and the
  // bottom becomes 6731.
  const int y = rect.bottom - 2 * h;
  Rule(canvas, rect.left, rect.right, y);
  ui::Rect line{rect.left, rect.bottom - h, rect.right, rect.bottom};
  ui::DrawText(canvas, text ? text : "", line, 0);
  rect.bottom = y - h / 2;
}

}  // namespace velor::navi
