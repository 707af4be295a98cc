/*
 * Holds the geometry, scrolling and drawing of a three-column list with indented, ticked rows, and
 * draws through the Canvas interface. Measure derives widths and heights from the font and has to
 * run before positions are asked for; Resize only takes a new client size. hpos_ shifts everything
 * sideways and first_visible_ picks the top row. HitTest and Paint both take their rectangles from
 * HeaderItem, RowRect and the functions built on them, so a click lands on what was drawn.
 */
#include "ui/tree_list_model.h"

#include <algorithm>

#include "codepage/codepage.h"
#include "ui/color.h"
#include "ui/draw_text.h"

namespace velor::updater::gui {

using velor::ui::Canvas;
using velor::ui::Rect;

namespace {
// Sample texts that set the column widths; a wider value is cut with an ellipsis.
constexpr auto kVersionSample = "10.10.100.100";
constexpr auto kDateSample = "99/99/9999";
}  // namespace

unsigned CellFormat(CellAlign align) {
  // DT_NOPREFIX keeps an & in a name as it is. Left needs no flag of its own, since DT_LEFT is 0.
  unsigned f = velor::ui::DT_SINGLELINE | velor::ui::DT_VCENTER | velor::ui::DT_NOPREFIX |
               velor::ui::DT_END_ELLIPSIS;
  if (align == CellAlign::Right) f |= velor::ui::DT_RIGHT;
  if (align == CellAlign::Centre) f |= velor::ui::DT_CENTER;
  return f;
}

XTreeListModel::XTreeListModel() {
  // Width 0 stands for not yet measured: XTreeList::Relayout tests column 1 for it.
  columns_ = {{"Componente", 0, CellAlign::Left},
              {std::string(codepage::Ansi("Versión").view()), 0, CellAlign::Right},
              {"Fecha", 0, CellAlign::Right}};
}

void XTreeListModel::Measure(const velor::ui::FontMetrics& m, int client_width,
                             int client_height, int vscroll_width) {
  const int w = velor::ui::TextWidth(m, "W");
  columns_[1].width = velor::ui::TextWidth(m, kVersionSample) + w;
  columns_[2].width = velor::ui::TextWidth(m, kDateSample) + w;
  // The first column takes what is left: client 400, columns 90 and 80 and bar 16 give 214, so the
  // total is exactly 400 and no horizontal bar is needed.
  columns_[0].width =
      std::max(0, client_width - columns_[1].width - columns_[2].width - vscroll_width);
  header_height_ = m.tm.height + 4;
  // A small font must not make rows lower than the check box.
  item_height_ = std::max(m.tm.height + 4, kStateImage + 2);
  char_width_ = std::max(1, m.tm.ave_char_width);
  vscroll_width_ = vscroll_width;
  client_width_ = client_width;
  client_height_ = client_height;
  RefreshRange();
}

void XTreeListModel::Resize(int client_width, int client_height) {
  client_width_ = client_width;
  client_height_ = client_height;
  RefreshRange();
  SetFirstVisible(first_visible_);
}

int XTreeListModel::TotalWidth() const {
  // The vertical bar's width always counts, so its room stays reserved.
  int total = vscroll_width_;
  for (const TreeListColumn& c : columns_) total += c.width;
  return total;
}

void XTreeListModel::RefreshRange() {
  hscroll_shown_ = TotalWidth() > client_width_;
  if (!hscroll_shown_)
    hpos_ = 0;
  else
    hpos_ = std::clamp(hpos_, 0, TotalWidth() - client_width_);
}

void XTreeListModel::Scroll(HScroll code, int thumb) {
  // Without this test the clamp below could get an upper limit under 0, as the total may be less
  // than the client width.
  if (!hscroll_shown_) return;
  const int page = std::max(1, client_width_ - vscroll_width_);
  int pos = hpos_;
  switch (code) {
    case HScroll::LineLeft: pos -= char_width_; break;
    case HScroll::LineRight: pos += char_width_; break;
    case HScroll::PageLeft: pos -= page; break;
    case HScroll::PageRight: pos += page; break;
    case HScroll::Thumb: pos = thumb; break;
    case HScroll::Left: pos = 0; break;
    // This is past the end; the clamp below brings it back to the total less the client width.
    case HScroll::Right: pos = TotalWidth(); break;
  }
  hpos_ = std::clamp(pos, 0, TotalWidth() - client_width_);
}

void XTreeListModel::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].width = std::max(0, width);
  RefreshRange();
}

int XTreeListModel::VisibleLines() const {
  // Whole rows only: 100 pixels with rows of 18 give 5.
  const int h = client_height_ - header_height_;
  return h > 0 ? h / item_height_ : 0;
}

void XTreeListModel::SetFirstVisible(int line) {
  // 12 rows with 5 visible give 7 as the last allowed first line; if all rows fit it is 0.
  const int last = std::max(0, static_cast<int>(rows_.size()) - VisibleLines());
  first_visible_ = std::clamp(line, 0, last);
}

Rect XTreeListModel::HeaderItem(int column) const {
  // Scrolled by 30 with widths 200 and 90, column 1 spans 170 to 260.
  int x = -hpos_;
  for (int c = 0; c < column; ++c) x += columns_[c].width;
  return {x, 0, x + columns_[column].width, header_height_};
}

Rect XTreeListModel::RowRect(int line) const {
  const int top = header_height_ + (line - first_visible_) * item_height_;
  return {-hpos_, top, -hpos_ + TotalWidth() - vscroll_width_, top + item_height_};
}

Rect XTreeListModel::StateImage(int line) const {
  const Rect row = RowRect(line);
  // Even depth 0 is set in by one kIndent.
  const int left = row.left + (rows_[line].depth + 1) * kIndent;
  const int top = row.top + (item_height_ - kStateImage) / 2;
  return {left, top, left + kStateImage, top + kStateImage};
}

Rect XTreeListModel::LabelCell(int line) const {
  const Rect row = RowRect(line);
  return {StateImage(line).right + 1, row.top, HeaderItem(0).right, row.bottom};
}

Rect XTreeListModel::Cell(int line, int column) const {
  if (column == 0) return LabelCell(line);
  const Rect row = RowRect(line);
  const Rect head = HeaderItem(column);
  return {head.left, row.top, head.right, row.bottom};
}

TreeListHit XTreeListModel::HitTest(velor::ui::Point p) const {
  TreeListHit hit;
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    const Rect h = HeaderItem(c);
    if (p.x >= h.left && p.x < h.right) hit.column = c;
  }
  if (p.y < header_height_) {
    // Where edges meet, the later column wins, so a column dragged to width 0 can be pulled open
    // again.
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
      const int edge = HeaderItem(c).right;
      if (p.x >= edge - kDividerGrip && p.x <= edge + kDividerGrip) {
        hit.column = c;
        hit.header_divider = true;
      }
    }
    return hit;
  }
  const int line = first_visible_ + (p.y - header_height_) / item_height_;
  if (line < 0 || line >= static_cast<int>(rows_.size())) return hit;
  hit.line = line;
  const Rect s = StateImage(line);
  hit.state_image = p.x >= s.left && p.x < s.right && p.y >= s.top && p.y < s.bottom;
  return hit;
}

void XTreeListModel::Paint(Canvas& canvas, const velor::ui::Font& font, int current,
                           bool focused, bool enabled) const {
  using namespace velor::ui;
  canvas.SetFont(font);
  canvas.SetClip(Rect{0, 0, client_width_, client_height_});
  canvas.SetTextBackground(clWindow, true);
  const Color back = enabled ? clWindow : clBtnFace;

  // Header.
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    const Rect h = HeaderItem(c);
    canvas.SetBrushColor(clBtnFace);
    canvas.FillRect(h);
    canvas.SetTextColor(enabled ? clBtnText : clGrayText);
    Rect text{h.left + kCellLeftInset, h.top, h.right - kCellRightInset, h.bottom};
    DrawText(canvas, columns_[c].title, text, CellFormat(columns_[c].align));
    canvas.SetPen(clBtnShadow, 1);
    canvas.MoveTo({h.right - 1, h.top});
    canvas.LineTo({h.right - 1, h.bottom});
  }
  const int right_of_columns = HeaderItem(static_cast<int>(columns_.size()) - 1).right;
  canvas.SetBrushColor(clBtnFace);
  canvas.FillRect({right_of_columns, 0, client_width_, header_height_});

  // Rows.
  canvas.SetBrushColor(back);
  canvas.FillRect({0, header_height_, client_width_, client_height_});
  // One line more than fits whole, so a row cut off by the lower edge is drawn too; the clip trims
  // it.
  const int last = std::min(static_cast<int>(rows_.size()), first_visible_ + VisibleLines() + 1);
  for (int line = first_visible_; line < last; ++line) {
    const TreeListRow& row = rows_[line];
    const bool selected = line == current;
    const bool strong = selected && focused;
    // Disabled outranks all, and on a focused selection the highlight text colour outranks grey.
    Color text_color = strong ? clHighlightText : clWindowText;
    if (row.grey && !strong) text_color = clGrayText;
    if (!enabled) text_color = clGrayText;

    // The check box.
    const Rect s = StateImage(line);
    const Rect box{s.left + 1, s.top + 1, s.right - 2, s.bottom - 2};
    canvas.SetBrushColor(enabled ? clWindow : clBtnFace);
    canvas.FillRect(box);
    canvas.SetPen(row.grey ? clGrayText : clWindowText, 1);
    canvas.MoveTo({box.left, box.top});
    canvas.LineTo({box.right, box.top});
    canvas.LineTo({box.right, box.bottom});
    canvas.LineTo({box.left, box.bottom});
    canvas.LineTo({box.left, box.top});
    if (row.ticked) {
      canvas.SetPen(row.grey ? clGrayText : clWindowText, 2);
      canvas.MoveTo({box.left + 3, box.top + 6});
      canvas.LineTo({box.left + 5, box.bottom - 3});
      canvas.LineTo({box.right - 3, box.top + 3});
    }

    // The cells.
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
      // Column 0's cell starts right of the check box, so these fills do not cover the box drawn
      // above.
      const Rect cell = Cell(line, c);
      // The selection's background runs through every cell of the line.
      const Color cell_back = selected ? (strong ? clHighlight : clBtnFace) : back;
      canvas.SetBrushColor(cell_back);
      canvas.FillRect(cell);
      canvas.SetTextColor(text_color);
      Rect text{cell.left + kCellLeftInset, cell.top, cell.right - kCellRightInset, cell.bottom};
      DrawText(canvas, row.texts[c], text, CellFormat(columns_[c].align));
    }
    // Drawn after the cells, whose fills would cover it.
    if (selected && focused) {
      const Rect f = LabelCell(line);
      canvas.SetPen(clWindowText, 1);
      canvas.MoveTo({f.left, f.top});
      canvas.LineTo({f.right - 1, f.top});
      canvas.LineTo({f.right - 1, f.bottom - 1});
      canvas.LineTo({f.left, f.bottom - 1});
      canvas.LineTo({f.left, f.top});
    }
  }

  // A sunken edge at the right of every column, over the tree's height.
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    const int x = HeaderItem(c).right;
    // Shadow at x - 2 and highlight at x - 1 stay inside the column; they come after the rows,
    // whose fills would hide them.
    canvas.SetPen(clBtnShadow, 1);
    canvas.MoveTo({x - 2, header_height_});
    canvas.LineTo({x - 2, client_height_});
    canvas.SetPen(clBtnHighlight, 1);
    canvas.MoveTo({x - 1, header_height_});
    canvas.LineTo({x - 1, client_height_});
  }
  // Leaves the canvas unclipped for whatever the caller draws next.
  canvas.SetClip(std::nullopt);
}

}  // namespace velor::updater::gui
