// ObjectPageWidget: the Qt host of a TObjectPage (the windows' "DBPage"). It
// paints the page through a QtCanvas, forwards keys, mouse and focus,
// mirrors the page's scroll bar on a QScrollBar and places the children
// aligned to its edges where the page's layout puts them. With the bsSingle
// border style it draws a sunken 3-D frame, two pixels wide, round the
// page's client area, as the window frame of a bordered control. Every
// handler runs through the event guard, so an error of the source shows as
// an error box and the page stays usable.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <vector>

#include "ui/objpage/objpage.h"

namespace velor::navi {

class ObjectPageWidget : public QWidget {
 public:
  // requires: the Qt platform is installed (the page makes its timer there).
  explicit ObjectPageWidget(QWidget* parent = nullptr);
  ~ObjectPageWidget() override;

  TObjectPage& Page() { return page_; }
  QScrollBar* ScrollBar() const { return bar_; }
  // Hosts `child` (made a child of the widget) along one edge; its height
  // (top, bottom) or width (left, right) is kept, the rest is laid out. A
  // hidden child takes no room.
  void AddAlignedChild(QWidget* child, TAlign align);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Aligned {
    QPointer<QWidget> widget;
    TAlign align;
  };
  // Tells the page its size and its children's sizes.
  void SyncGeometry();
  // Puts the children and the bar where the page's layout says.
  void PlaceChildren();
  // Copies the page's bar onto the QScrollBar without signalling a move.
  void MirrorScrollBar();
  // The width of the frame round the page's client area: 2 with bsSingle.
  int Frame() const;
  // A point of the widget in the page's client coordinates.
  QPoint ToPage(QPoint at) const { return at - QPoint(Frame(), Frame()); }

  TObjectPage page_;
  QScrollBar* bar_;
  std::vector<Aligned> children_;
  int synced_frame_ = 0;  // the frame the page's client size was given with
};

}  // namespace velor::navi
