// The pages of a printed document: where each page begins on a document laid
// out as one long column, so that a page holds whole lines and table rows
// and a heading stays with the first lines it heads.
#pragma once

#include <vector>

class QTextDocument;

namespace velor::navi::qt {

// The lines after a heading that must share its page.
inline constexpr int kLinesKeptWithHeading = 2;

// The top of each page in document coordinates, the first 0: a page ends
// before the first line or table row that would reach below `page_height`
// from its top (a single one taller than a page is cut at the page's
// height). A page also ends before a heading, with the rule just above it
// and any headings straight after it, when fewer than kLinesKeptWithHeading
// lines would follow them on the page, unless they are the page's first
// lines. A heading is an <h1>..<h6> block, or a block of one line whose text
// is all bold (the documents' titles, section banners and labels such as
// "Derechos Arancelarios:"), outside tables; a table of one row whose cells
// hold only such blocks is one as a whole.
// requires: `doc` is laid out without pages of its own (a text width set,
// QTextDocument::setTextWidth), and page_height > 0.
std::vector<double> PageStarts(QTextDocument& doc, double page_height);

}  // namespace velor::navi::qt
