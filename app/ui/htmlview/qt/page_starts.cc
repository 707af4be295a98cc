#include "ui/htmlview/qt/page_starts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <limits>

namespace velor::navi::qt {
namespace {

// What a page is cut between: a line of text, a table row, a rule.
struct Unit {
  enum Kind { kContent, kHeading, kRule };
  qreal top;
  qreal bottom;
  Kind kind;
};

// A pixel of rounding is no overflow.
constexpr qreal kSlack = 0.5;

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

// The outermost table `block` lies in, if any.
QTextTable* OuterTable(const QTextBlock& block) {
  QTextTable* outer = nullptr;
  for (QTextFrame* f = QTextCursor(block).currentFrame(); f; f = f->parentFrame())
    if (auto* t = qobject_cast<QTextTable*>(f)) outer = t;
  return outer;
}

QRectF BlockRect(const QTextDocument& doc, const QTextBlock& block) {
  return doc.documentLayout()->blockBoundingRect(block);
}

void AddLines(const QTextDocument& doc, const QTextBlock& block, Unit::Kind kind,
              std::vector<Unit>& units) {
  const QTextLayout* layout = block.layout();
  const qreal top = BlockRect(doc, block).top();
  for (int i = 0; layout && i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    units.push_back({top + line.y(), top + line.y() + line.height(), kind});
  }
}

// The rows of `table` as units, each reaching halfway to its neighbours
// (the frame's edges for the first and the last), so that a cut between two
// rows passes through neither; a table of one row of headings is a heading.
void AddRows(const QTextDocument& doc, QTextTable& table, std::vector<Unit>& units) {
  const int rows = table.rows();
  const QRectF frame = doc.documentLayout()->frameBoundingRect(&table);
  std::vector<qreal> tops(rows, std::numeric_limits<qreal>::max());
  std::vector<qreal> bottoms(rows, std::numeric_limits<qreal>::lowest());
  bool heading = rows == 1;
  bool any_text = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < table.columns(); ++c) {
      const QTextTableCell cell = table.cellAt(r, c);
      if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
      const QTextBlock first = doc.findBlock(cell.firstPosition());
      const QTextBlock last = doc.findBlock(cell.lastPosition());
      tops[r] = std::min(tops[r], BlockRect(doc, first).top());
      bottoms[r] = std::max(bottoms[r], BlockRect(doc, last).bottom());
      for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (!IsBlank(b)) {
          any_text = true;
          heading = heading && IsHeadingText(b);
        }
        if (b == last) break;
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    if (tops[r] > bottoms[r]) tops[r] = bottoms[r] = r > 0 ? bottoms[r - 1] : frame.top();
  }
  for (int r = 0; r < rows; ++r) {
    const qreal top = r == 0 ? frame.top() : (bottoms[r - 1] + tops[r]) / 2;
    const qreal bottom = r + 1 == rows ? frame.bottom() : (bottoms[r] + tops[r + 1]) / 2;
    units.push_back({top, std::max(top, bottom), heading && any_text ? Unit::kHeading : Unit::kContent});
  }
}

std::vector<Unit> Units(const QTextDocument& doc) {
  std::vector<Unit> units;
  for (QTextBlock b = doc.begin(); b.isValid();) {
    if (QTextTable* table = OuterTable(b)) {
      AddRows(doc, *table, units);
      b = doc.findBlock(table->lastPosition()).next();
      // The block after a table always follows it; guard against a table
      // whose end could not be found.
      if (b.isValid() && OuterTable(b) == table) b = b.next();
      continue;
    }
    if (IsRule(b)) {
      const QRectF r = BlockRect(doc, b);
      units.push_back({r.top(), r.bottom(), Unit::kRule});
    } else if (!IsBlank(b)) {
      AddLines(doc, b, IsHeadingText(b) ? Unit::kHeading : Unit::kContent, units);
    }
    b = b.next();
  }
  return units;
}

}  // namespace

std::vector<double> PageStarts(QTextDocument& doc, double page_height) {
  std::vector<double> starts{0};
  if (!(page_height > 0)) return starts;
  const std::vector<Unit> units = Units(doc);
  qreal start = 0;
  std::size_t first = 0;  // the page's first unit
  // The heading run on the page: its first unit (a rule just above it
  // included), and the content units after its last heading.
  int run = -1;
  int after = 0;
  std::size_t i = 0;
  while (i < units.size()) {
    const Unit& u = units[i];
    if (u.bottom > start + page_height + kSlack) {
      if (u.top > start + kSlack) {
        // The page ends before this unit, or before the heading run that
        // it would part from its lines.
        std::size_t next = i;
        if (run >= 0 && after < kLinesKeptWithHeading && static_cast<std::size_t>(run) > first)
          next = static_cast<std::size_t>(run);
        else if (u.kind == Unit::kHeading && i > first && units[i - 1].kind == Unit::kRule)
          next = i - 1;  // a heading that does not fit takes its rule along
        start = units[next].top;
        i = next;
      } else {
        start += page_height;  // taller than a page: cut where the page ends
      }
      first = i;
      starts.push_back(start);
      run = -1;
      after = 0;
      continue;
    }
    if (u.kind == Unit::kHeading) {
      if (run < 0)
        run = i > first && units[i - 1].kind == Unit::kRule ? static_cast<int>(i) - 1
                                                            : static_cast<int>(i);
      after = 0;
    } else if (u.kind == Unit::kContent && run >= 0 && ++after >= kLinesKeptWithHeading) {
      run = -1;
    }
    ++i;
  }
  return starts;
}

}  // namespace velor::navi::qt
