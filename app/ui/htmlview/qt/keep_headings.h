// Headings kept with what they head on a paginated document: a heading that
// would end a page while the first lines after it go to the next one starts
// that next page instead.
#pragma once

class QTextDocument;

namespace velor::navi::qt {

// The lines after a heading that must share its page.
inline constexpr int kLinesKeptWithHeading = 2;

// Puts a page break before each heading (and before the rule just above it,
// when there is one) that shares its page with earlier lines but whose first
// kLinesKeptWithHeading lines after it begin or end on a later page. A
// heading is an <h1>..<h6> block, or a block of one line whose text is all
// bold (the documents' titles, section banners and labels such as
// "Derechos Arancelarios:"), outside tables; a table of one row (not inside
// another table) whose cells hold only such blocks is one as a whole.
// requires: the document's page size is set (nothing is done otherwise).
// Returns the number of breaks put in.
int KeepHeadingsWithContent(QTextDocument& doc);

}  // namespace velor::navi::qt
