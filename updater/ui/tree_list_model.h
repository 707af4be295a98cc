// The tree list "VelorTreeListWndClass" of dialog 113 as a pure model: a
// header over a tree with check boxes, three columns, horizontal scrolling,
// hit tests and the drawing of its cells, all on the layer's canvas so
// that the headless tests see the pixels' geometry the Qt control paints.
//
// Geometry (client coordinates of the control):
//   header  0 .. header height (the font's text height + 4 at least), the
//           columns side by side from -scroll position
//   rows    below the header, `ItemHeight` each, from the first visible
//           line; a row's state image (check box) sits after the indent of
//           its depth, its label after the image
//   columns "Componente" (left aligned), "Versión" and "Fecha" (right
//           aligned); the last two as wide as "10.10.100.100" and
//           "99/99/9999" plus "W", the first the rest of the client width
//           less a vertical scroll bar
// Horizontal range: the sum of the column widths plus a vertical scroll
// bar; beyond the client width the bar shows with page = client width,
// else it hides and the position is 0. A line scrolls by the font's
// average character width, a page by the client width less a scroll bar.
#pragma once

#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::updater::gui {

enum class CellAlign { Left, Right, Centre };

struct TreeListColumn {
  std::string title;  // Windows-1252
  int width = 0;
  CellAlign align = CellAlign::Left;
};

// One line as the control draws it.
struct TreeListRow {
  std::string texts[3];  // the label, then columns 2 and 3 (shown bytes)
  int depth = 0;
  bool ticked = false;
  bool grey = false;  // flag word bit 4: drawn in the grey-text colour
  bool has_children = false;
};

enum class HScroll { LineLeft, LineRight, PageLeft, PageRight, Thumb, Left, Right };

struct TreeListHit {
  int line = -1;    // -1: no line
  int column = -1;  // -1: right of the last column
  bool state_image = false;
  bool header_divider = false;  // on the right edge of column `column` in the header
};

class XTreeListModel {
 public:
  static constexpr int kIndent = 19;       // per depth level, lines at root included
  static constexpr int kStateImage = 16;   // width of the check-box image
  static constexpr int kCellLeftInset = 2;
  static constexpr int kCellRightInset = 4;
  static constexpr int kDividerGrip = 3;   // pixels either side of a divider

  XTreeListModel();

  // Measures the columns and the heights with the control's font; the
  // client width and the vertical scroll bar's width.
  void Measure(const velor::ui::FontMetrics& m, int client_width, int client_height,
               int vscroll_width);
  // Resizes the control (WM_SIZE): the range is refreshed.
  void Resize(int client_width, int client_height);

  const std::vector<TreeListColumn>& Columns() const { return columns_; }
  int HeaderHeight() const { return header_height_; }
  int ItemHeight() const { return item_height_; }

  // Horizontal scroll bar.
  bool HScrollShown() const { return hscroll_shown_; }
  int HScrollPos() const { return hpos_; }
  int HScrollPage() const { return client_width_; }
  int HScrollRange() const { return TotalWidth(); }  // 0 .. range
  void Scroll(HScroll code, int thumb = 0);

  // A divider drag: column `column` takes `width` (at least 0) at once.
  void SetColumnWidth(int column, int width);

  // The lines; the first visible one and the current one.
  std::vector<TreeListRow>& Rows() { return rows_; }
  const std::vector<TreeListRow>& Rows() const { return rows_; }
  int FirstVisible() const { return first_visible_; }
  void SetFirstVisible(int line);
  int VisibleLines() const;

  // Header item rectangle of `column` (client coordinates, scrolled).
  velor::ui::Rect HeaderItem(int column) const;
  // Row rectangle of `line` across all columns; its state image; its label
  // cell (from the label's left to the right of column 1).
  velor::ui::Rect RowRect(int line) const;
  velor::ui::Rect StateImage(int line) const;
  velor::ui::Rect LabelCell(int line) const;
  // The cell of `line` in column `column` (1 and 2: inside the header item).
  velor::ui::Rect Cell(int line, int column) const;

  TreeListHit HitTest(velor::ui::Point p) const;

  // Paints the whole control on `canvas` (clipped to the client area):
  // header, rows with their check boxes and cells, the separators.
  // `current` is the selected line, `focused` whether the control has the
  // focus, `enabled` whether it is enabled.
  void Paint(velor::ui::Canvas& canvas, const velor::ui::Font& font, int current, bool focused,
             bool enabled) const;

 private:
  int TotalWidth() const;
  void RefreshRange();

  std::vector<TreeListColumn> columns_;
  std::vector<TreeListRow> rows_;
  int header_height_ = 0;
  int item_height_ = 16;
  int char_width_ = 1;  // the horizontal line step
  int vscroll_width_ = 0;
  int client_width_ = 0, client_height_ = 0;
  bool hscroll_shown_ = false;
  int hpos_ = 0;
  int first_visible_ = 0;
};

// The cell text flags: single line, vertically centred, no prefix, an
// ellipsis at the end, aligned as `align`.
unsigned CellFormat(CellAlign align);

}  // namespace velor::updater::gui
