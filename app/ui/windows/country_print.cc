/*
 * Lays out a four-column country list on as many sheets as its rows need. PrintCountryList fixes
 * the column edges once, then one lambda starts each sheet and sets the y at which the row loop
 * goes on.
 */
#include "ui/windows/country_print.h"

#include <algorithm>

#include "ui/canvas.h"
#include "ui/draw_text.h"
#include "ui/print/dbhead.h"
#include "ui/print/xprinter.h"

namespace velor::navi {

int CountryPrintScale(int printer_w, int screen_w) {
  // The division truncates, so 50 over 7 gives 7; a screen width of zero or less gives 1 instead
  // of dividing.
  return std::max(1, screen_w > 0 ? printer_w / screen_w : 1);
}

void PrintCountryList(TPrintEx& job, const ui::Font& font, int screen_w,
                      const CountryPrintout& list) {
  ui::Canvas& canvas = job.GetCanvas();
  canvas.SetFont(font);
  const int line = canvas.TextExtent("Wg").height + canvas.Metrics().tm.external_leading;
  const int scale = CountryPrintScale(canvas.TextWidth("W"), screen_w);
  const int page_width = job.PageWidth();
  std::array<int, 4> x{};
  std::array<int, 4> width{};
  width[0] = page_width / 3;
  // Screen pixels plus 15 of padding, then scaled: a width of 60 at scale 4 takes (60 + 15) * 4 =
  // 300 printer pixels.
  width[1] = (list.widths[1] + 15) * scale;
  width[2] = (list.widths[2] + 15) * scale;
  width[3] = std::max(0, page_width - width[0] - width[1] - width[2]);
  for (int i = 1; i < 4; ++i) x[i] = x[i - 1] + width[i - 1];

  ui::Rect sheet;
  int y = 0;
  const auto begin_sheet = [&] {
    sheet = {0, 0, page_width, job.PageHeight()};
    const std::string title = list.app_title + ". Listado de Paises";
    PrintPageHeader(job, title.c_str(), sheet);
    ui::Font bold = font;
    bold.style |= ui::kBold;
    canvas.SetFont(bold);
    for (int i = 0; i < 4; ++i) {
      std::string text = list.titles[i];
      if (i == 3 && !list.origin.empty()) text += " " + list.origin;
      job.TextOutLimited(x[i], sheet.top, text.c_str(), 0);
    }
    job.Line(0, sheet.top + line, page_width, sheet.top + line);
    y = sheet.top + 2 * line;
    canvas.SetFont(font);
    PrintPageFooter(job, list.footer.c_str(), sheet);
    canvas.SetFont(font);
  };
  begin_sheet();
  for (const auto& row : list.rows) {
    for (int i = 0; i < 4; ++i) {
      ui::Rect cell{x[i], y, x[i] + width[i], y + line};
      ui::DrawText(canvas, row[i], cell, 0);
    }
    const int top = y;
    y += line;
    if (top + 2 * line >= sheet.bottom && &row != &list.rows.back()) {
      job.NewPage();
      begin_sheet();
    }
  }
}

}  // namespace velor::navi
