// The viewer's page loop: a laid-out body printed page by page on the
// printer, each page with a header band in the top margin and a footer band
// in the bottom margin, both starting at the left margin.
#pragma once

#include <functional>

#include "ui/htmlview/margins.h"
#include "ui/printer.h"

namespace velor::navi {

// A document that can be cut into pages of a given body size.
class PrintBody {
 public:
  virtual ~PrintBody() = default;
  // Lays the document out for a body of `size` device pixels (at the
  // printer's resolution `dpi`); returns the number of pages, at least 1.
  virtual int Paginate(ui::Size size, int dpi) = 0;
  // Paints page `page` (from 1) into `body` on the printer's canvas.
  virtual void PaintPage(ui::Printer& printer, int page, const ui::Rect& body) = 0;
};

// Paints a band whose top-left corner is `origin`; `width` is the body
// width, `page` the page number.
using PrintBand = std::function<void(ui::Canvas& canvas, ui::Point origin, int width, int page)>;

// The body rectangle of a page of `page` pixels at `dpi` under `margins`
// (centimetres); margins that leave less than 1 cm of body either way are
// shrunk in proportion until 1 cm is left (or the whole page, when smaller).
ui::Rect BodyRect(ui::Size page, int dpi, const HtmlPrintMargins& margins);

// Prints pages `first`..min(`last`, the body's page count) as one document:
// BeginDoc, each page's body and its bands, EndDoc. An exception on the way
// aborts the document and is passed on. Returns the number of pages printed.
int PrintPages(ui::Printer& printer, PrintBody& body, const HtmlPrintMargins& margins,
               int first, int last, const PrintBand& header, const PrintBand& footer);

}  // namespace velor::navi
