/*
 * Turns margins in centimetres into a body rectangle in device pixels and prints a PrintBody
 * through it. PrintPages lays the body out for that rectangle before anything else, because the
 * page count limits the range, and then paints each page's body ahead of its bands.
 */
#include "ui/htmlview/printloop.h"

#include <algorithm>
#include <cmath>

namespace velor::navi {
namespace {

// At 254 dpi, 2.5 cm gives 250 pixels.
int CmToPixels(double cm, int dpi) { return static_cast<int>(std::lround(cm * dpi / 2.54)); }

// The two margins of one direction, in pixels, leaving at least `min_body`.
void FitMargins(int extent, int min_body, int& a, int& b) {
  const int body = std::min(min_body, extent);
  if (extent - a - b >= body) return;
  const int room = extent - body;
  const long long sum = static_cast<long long>(a) + b;
  // With extent 1000, body 100 and margins 900 and 300, room is 900, so a becomes 675 and b the
  // remaining 225. Taking b as the remainder keeps the sum exact despite the truncation.
  const int na = sum > 0 ? static_cast<int>(static_cast<long long>(room) * a / sum) : 0;
  b = room - na;
  a = na;
}

}  // namespace

ui::Rect BodyRect(ui::Size page, int dpi, const HtmlPrintMargins& margins) {
  int left = CmToPixels(margins.left, dpi), right = CmToPixels(margins.right, dpi);
  int top = CmToPixels(margins.top, dpi), bottom = CmToPixels(margins.bottom, dpi);
  const int one_cm = CmToPixels(1, dpi);
  FitMargins(page.width, one_cm, left, right);
  FitMargins(page.height, one_cm, top, bottom);
  return {left, top, page.width - right, page.height - bottom};
}

int PrintPages(ui::Printer& printer, PrintBody& body, const HtmlPrintMargins& margins,
               int first, int last, const PrintBand& header, const PrintBand& footer) {
  const ui::Size page{printer.PageWidth(), printer.PageHeight()};
  const ui::Rect rect = BodyRect(page, printer.DpiY(), margins);
  const int count = body.Paginate({rect.Width(), rect.Height()}, printer.DpiY());
  first = std::max(first, 1);
  last = std::min(last, count);
  // An empty range leaves before BeginDoc, so no document is started.
  if (first > last) return 0;
  int printed = 0;
  printer.BeginDoc();
  try {
    for (int n = first; n <= last; ++n) {
      if (n > first) printer.NewPage();
      body.PaintPage(printer, n, rect);
      ui::Canvas& canvas = printer.GetCanvas();
      // The bands lie outside the body rectangle, so a clip left by PaintPage would cut them off.
      canvas.SetClip(std::nullopt);
      // The header sits a third of the way down the top margin and the
      // footer a third of the way down the bottom one.
      if (header) header(canvas, {rect.left, rect.top / 3}, rect.Width(), n);
      if (footer)
        footer(canvas, {rect.left, rect.bottom + (page.height - rect.bottom) / 3}, rect.Width(), n);
      ++printed;
    }
    printer.EndDoc();
  } catch (...) {
    if (printer.Printing()) printer.Abort();
    throw;
  }
  return printed;
}

}  // namespace velor::navi
