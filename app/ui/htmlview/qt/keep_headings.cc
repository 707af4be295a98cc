#include "ui/htmlview/qt/keep_headings.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>

namespace velor::navi::qt {
namespace {

bool IsBlank(const QTextBlock& block) {
  const QString text = block.text();
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

// An <hr>: a block of no text that draws a rule.
bool IsRule(const QTextBlock& block) {
  return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
         IsBlank(block);
}

QTextTable* TableOf(const QTextBlock& block) {
  return QTextCursor(block).currentTable();
}

// A one-line block whose visible characters are all bold.
bool IsBoldLine(const QTextBlock& block) {
  if (IsBlank(block) || !block.layout() || block.layout()->lineCount() != 1) return false;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (!f.isValid() || f.text().trimmed().isEmpty()) continue;
    if (f.charFormat().fontWeight() < QFont::Bold) return false;
  }
  return true;
}

bool IsHeadingText(const QTextBlock& block) {
  return (block.blockFormat().headingLevel() > 0 && !IsBlank(block)) || IsBoldLine(block);
}

// A heading and where it ends: one block, or a whole table of one row.
struct Heading {
  QTextBlock first;
  QTextBlock last;
  QTextTable* table = nullptr;
};

// The heading that begins at `block`, if one does.
bool HeadingAt(const QTextBlock& block, Heading* out) {
  QTextTable* table = TableOf(block);
  if (!table) {
    if (!IsHeadingText(block)) return false;
    *out = {block, block, nullptr};
    return true;
  }
  // Only a table of the page's own flow (not one inside another table),
  // looked at from its first block.
  if (table->rows() != 1 || qobject_cast<QTextTable*>(table->parentFrame())) return false;
  const QTextDocument* doc = block.document();
  const QTextBlock first = doc->findBlock(table->firstPosition());
  const QTextBlock last = doc->findBlock(table->lastPosition());
  if (first != block) return false;
  bool any = false;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    if (!IsBlank(b)) {
      if (TableOf(b) != table || !IsHeadingText(b)) return false;
      any = true;
    }
    if (b == last) break;
  }
  if (!any) return false;
  *out = {first, last, table};
  return true;
}

qreal BlockTop(const QTextBlock& block) {
  return block.document()->documentLayout()->blockBoundingRect(block).top();
}

// The top of line `n` of `block` (no such line: the block's top). A line
// that did not fit its page sits lower in its block, on the next page.
qreal LineTop(const QTextBlock& block, int n) {
  const QTextLayout* layout = block.layout();
  const bool has = layout && n >= 0 && n < layout->lineCount();
  return BlockTop(block) + (has ? layout->lineAt(n).y() : 0);
}

qreal LastLineTop(const QTextBlock& block) {
  return LineTop(block, block.layout() ? block.layout()->lineCount() - 1 : 0);
}

// The bottom of the `count`th line of text from `from` on (blank blocks do
// not count), or of the last one when there are fewer; -1 for none.
qreal ContentBottom(QTextBlock from, int count) {
  qreal bottom = -1;
  for (QTextBlock b = from; b.isValid() && count > 0; b = b.next()) {
    if (IsBlank(b) || !b.layout()) continue;
    const qreal top = BlockTop(b);
    for (int i = 0; i < b.layout()->lineCount() && count > 0; ++i, --count) {
      const QTextLine line = b.layout()->lineAt(i);
      bottom = top + line.y() + line.height();
    }
  }
  return bottom;
}

void BreakBefore(const QTextBlock& block) {
  QTextBlockFormat f;
  f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  QTextCursor(block).mergeBlockFormat(f);
}

void BreakBefore(QTextTable* table) {
  QTextTableFormat f = table->format();
  f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
  table->setFormat(f);
}

}  // namespace

int KeepHeadingsWithContent(QTextDocument& doc) {
  const qreal page = doc.pageSize().height();
  if (!(page > 0)) return 0;
  doc.pageCount();  // lays the whole document out
  auto page_of = [page](qreal y) { return std::floor(y / page); };
  int breaks = 0;
  qreal last_line_top = -1;  // of the last line of text so far; -1 none
  for (QTextBlock b = doc.begin(); b.isValid();) {
    Heading h;
    if (!HeadingAt(b, &h)) {
      if (!IsBlank(b)) last_line_top = LastLineTop(b);
      b = b.next();
      continue;
    }
    const QTextBlock above = h.first.previous();
    const bool ruled = above.isValid() && !TableOf(above) && IsRule(above);
    const qreal top = ruled     ? LineTop(above, 0)
                      : h.table ? doc.documentLayout()->frameBoundingRect(h.table).top()
                                : LineTop(h.first, 0);
    const qreal heading_page = page_of(top);
    const qreal bottom = ContentBottom(h.last.next(), kLinesKeptWithHeading);
    const bool shares_page = last_line_top >= 0 && page_of(last_line_top) == heading_page;
    // A rounding pixel at the page's end is no new page.
    if (shares_page && bottom > (heading_page + 1) * page + 0.5) {
      if (ruled)
        BreakBefore(above);
      else if (h.table)
        BreakBefore(h.table);
      else
        BreakBefore(h.first);
      doc.pageCount();
      ++breaks;
    }
    last_line_top = LastLineTop(h.last);
    b = h.last.next();
  }
  return breaks;
}

}  // namespace velor::navi::qt
