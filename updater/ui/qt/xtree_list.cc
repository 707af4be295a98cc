/*
 * Connects the tree list model to Qt: events change the model's scroll position, column widths or
 * ticks, and painting goes through the model's own Paint. The widget itself holds the current line
 * and the state of a divider drag. Relayout measures the columns when they have no width yet, then
 * fits the model to the widget and the horizontal scroll bar. Selection and tick changes are
 * reported through on_select and on_check once the new state is in place.
 */
#include "ui/qt/xtree_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include "ui/qt/dialog_font.h"
#include "ui/qt/qt_canvas.h"

namespace velor::updater::gui {

XTreeList::XTreeList(QWidget* parent) : QWidget(parent), hbar_(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName("VelorTreeListWndClass");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hbar_->hide();
  QObject::connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
    // SyncScrollBar's setValue also raises this signal; the test ends that round trip.
    if (v == model_.HScrollPos()) return;
    model_.Scroll(HScroll::Thumb, v);
    update();
  });
}

void XTreeList::Relayout() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (model_.Columns()[1].width == 0) {
    DialogFont df;
    model_.Measure(df.metrics, width(), height(), extent);
  }
  model_.Resize(width(), height());
  // Whether the bar shows depends on width alone, so taking its height off in a second pass cannot
  // hide it again.
  if (model_.HScrollShown()) model_.Resize(width(), height() - extent);
  SyncScrollBar();
  update();
}

void XTreeList::SyncScrollBar() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (!model_.HScrollShown()) {
    hbar_->hide();
    return;
  }
  hbar_->setGeometry(0, height() - extent, width(), extent);
  // A QScrollBar's value stops at its maximum, so the page comes off: range 500 and page 300 give
  // 0 to 200.
  hbar_->setRange(0, model_.HScrollRange() - model_.HScrollPage());
  hbar_->setPageStep(model_.HScrollPage());
  hbar_->setValue(model_.HScrollPos());
  hbar_->show();
}

void XTreeList::SetCurrent(int line) {
  if (line < 0 || line >= static_cast<int>(model_.Rows().size())) return;
  current_ = line;
  // Keep the current line in view.
  if (line < model_.FirstVisible()) model_.SetFirstVisible(line);
  if (line >= model_.FirstVisible() + model_.VisibleLines())
    model_.SetFirstVisible(line - model_.VisibleLines() + 1);
  update();
  if (on_select) on_select(line);
}

void XTreeList::Toggle(int line) {
  if (line < 0 || line >= static_cast<int>(model_.Rows().size())) return;
  TreeListRow& row = model_.Rows()[line];
  row.ticked = !row.ticked;
  update();
  if (on_check) on_check(line, row.ticked);
}

void XTreeList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  velor::ui::qt::QtCanvas canvas(&painter);
  model_.Paint(canvas, font_, current_, hasFocus(), isEnabled());
  // The frame: a sunken client edge.
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

void XTreeList::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void XTreeList::mousePressEvent(QMouseEvent* e) {
  const velor::ui::Point at{static_cast<int>(e->position().x()), static_cast<int>(e->position().y())};
  const TreeListHit hit = model_.HitTest(at);
  if (hit.header_divider) {
    dragging_ = hit.column;
    drag_start_x_ = at.x;
    // Widths during the drag are counted from this start, not from the last move: width 80 taken
    // at x 120 becomes 110 at x 150.
    drag_start_width_ = model_.Columns()[hit.column].width;
    return;
  }
  if (hit.line < 0) return;
  setFocus();
  // A click anywhere on a line selects it, right of its text included.
  if (hit.line != current_) SetCurrent(hit.line);
  if (hit.state_image) Toggle(hit.line);
}

void XTreeList::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ < 0) return;
  // The column follows the divider at once.
  model_.SetColumnWidth(dragging_, drag_start_width_ + static_cast<int>(e->position().x()) - drag_start_x_);
  Relayout();
}

void XTreeList::mouseReleaseEvent(QMouseEvent*) { dragging_ = -1; }

void XTreeList::keyPressEvent(QKeyEvent* e) {
  const int rows = static_cast<int>(model_.Rows().size());
  switch (e->key()) {
    case Qt::Key_Space:
      Toggle(current_);
      return;
    case Qt::Key_Down:
      SetCurrent(std::min(rows - 1, current_ + 1));
      return;
    case Qt::Key_Up:
      SetCurrent(std::max(0, current_ - 1));
      return;
    case Qt::Key_Home:
      SetCurrent(0);
      return;
    case Qt::Key_End:
      SetCurrent(rows - 1);
      return;
    case Qt::Key_Left:
      model_.Scroll(HScroll::LineLeft);
      SyncScrollBar();
      update();
      return;
    case Qt::Key_Right:
      model_.Scroll(HScroll::LineRight);
      SyncScrollBar();
      update();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void XTreeList::wheelEvent(QWheelEvent* e) {
  // A wheel notch is 120, so it moves 3 lines, upward for a positive delta; SetFirstVisible keeps
  // the result in range.
  model_.SetFirstVisible(model_.FirstVisible() - e->angleDelta().y() / 40);
  update();
}

// The selected line is painted in other colours without focus, so both changes need a repaint.
void XTreeList::focusInEvent(QFocusEvent*) { update(); }
void XTreeList::focusOutEvent(QFocusEvent*) { update(); }

}  // namespace velor::updater::gui
