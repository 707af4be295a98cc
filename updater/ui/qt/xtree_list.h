// The tree list control "VelorTreeListWndClass": a Qt host over
// XTreeListModel that paints through the layer's canvas and forwards
// mouse and keys. A click on a line's check box or Space on the current
// line reports a check change (after the image has flipped in the model's
// rows, as the tree view does); the owner reads the new state and answers
// by setting the rows again.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "ui/tree_list_model.h"

namespace velor::updater::gui {

class XTreeList : public QWidget {
 public:
  explicit XTreeList(QWidget* parent);

  XTreeListModel& Model() { return model_; }
  // Lays the model out again for the widget's size and repaints.
  void Relayout();
  int Current() const { return current_; }
  void SetCurrent(int line);

  // Check change (-101): the line and its new tick.
  std::function<void(int line, bool ticked)> on_check;
  // Selection change: the new current line.
  std::function<void(int line)> on_select;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

 private:
  void Toggle(int line);
  void SyncScrollBar();

  XTreeListModel model_;
  velor::ui::Font font_;
  QScrollBar* hbar_;
  int current_ = -1;
  int dragging_ = -1;  // the column whose divider is being dragged
  int drag_start_x_ = 0, drag_start_width_ = 0;
};

}  // namespace velor::updater::gui
