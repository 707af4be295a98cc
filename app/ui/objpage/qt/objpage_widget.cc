/*
 * Hosts a TObjectPage in a Qt widget. Qt's key, mouse and paint events become page calls, and the
 * page's callbacks come back as repaints, focus changes and scroll bar updates. Layout takes two
 * steps in a fixed order: SyncGeometry gives the page the child sizes and the client size, then
 * PlaceChildren moves the real children and the bar to the bounds the page worked out. The page
 * knows nothing of the border, so its coordinates are shifted by the frame width on the way out.
 */
#include "ui/objpage/qt/objpage_widget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "ui/objpage/qt/objpage_keys.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/readerrors.h"
#include "ui/xguard.h"

namespace velor::navi {

namespace {

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    default:
      return TMouseButton::mbLeft;
  }
}

// Other buttons must be filtered out with this first, since ButtonOf would report them as the left
// one.
bool IsPageButton(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

ObjectPageWidget::ObjectPageWidget(QWidget* parent)
    : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)) {
  setFocusPolicy(Qt::StrongFocus);
  // Lets Qt send moves with no button held, so the page's OnMouseMove handler also hears of plain
  // hovering.
  setMouseTracking(true);
  // Qt no longer clears the background, so the frame and the page have to cover the whole widget
  // themselves.
  setAttribute(Qt::WA_OpaquePaintEvent);
  bar_->hide();
  bar_->setFocusPolicy(Qt::NoFocus);
  QObject::connect(bar_, &QScrollBar::valueChanged, [this](int value) {
    Guarded([&] { page_.ScrollBarMoved(value); });
    MirrorScrollBar();  // a move the page dropped puts the bar back
  });
  page_.OnRepaint = [this] { update(); };
  page_.OnTakeFocus = [this] { setFocus(Qt::MouseFocusReason); };
  page_.OnScrollBar = [this] { MirrorScrollBar(); };
  page_.OnLayout = [this] {
    if (Frame() != synced_frame_) SyncGeometry();  // the border style changed
    PlaceChildren();
    update();
  };
  // Never a box inside the paint that met the failure: it waits for the
  // event loop.
  page_.OnReadFailure = [this](const std::string& message) {
    // The message is captured by copy because the reference ends with this call. Passing `this` as
    // context drops the timer if the widget is destroyed first.
    QTimer::singleShot(0, this, [message] { Guarded([&] { ShowRowsReadFailure(message); }); });
  };
  page_.SetShowing(false);
  SyncGeometry();
}

ObjectPageWidget::~ObjectPageWidget() {
  for (Aligned& child : children_)
    if (child.widget) child.widget->removeEventFilter(this);
}

void ObjectPageWidget::AddAlignedChild(QWidget* child, TAlign align) {
  child->setParent(this);
  child->installEventFilter(this);
  // Added before SyncGeometry, which walks this list; the page is given the children in the order
  // they were added.
  children_.push_back({child, align});
  Guarded([&] { SyncGeometry(); });
  PlaceChildren();
}

// A child's size and visibility both feed the page's layout, so a change in either is passed on.
// The event itself is not consumed.
bool ObjectPageWidget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      for (const Aligned& child : children_) {
        if (child.widget == watched) {
          Guarded([&] { SyncGeometry(); });
          break;
        }
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

int ObjectPageWidget::Frame() const {
  return page_.BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
}

void ObjectPageWidget::SyncGeometry() {
  // Recorded before the page is called, so that an OnLayout raised by the calls below finds the
  // frame in step and does not enter this method again.
  synced_frame_ = Frame();
  std::vector<AlignedChild> aligned;
  for (const Aligned& child : children_) {
    // isHidden stays false when only the parent is hidden, so a child keeps its place in the
    // layout while the whole widget is out of sight.
    if (!child.widget || child.widget->isHidden()) continue;
    aligned.push_back({child.align, {child.widget->width(), child.widget->height()}});
  }
  page_.SetAlignedChildren(std::move(aligned));
  // The frame is taken off both sides: with a frame of 2, 200 x 100 leaves 196 x 96, and a width
  // of 3 gives 0 rather than -1.
  page_.SetClientSize({std::max(width() - 2 * synced_frame_, 0),
                       std::max(height() - 2 * synced_frame_, 0)});
}

void ObjectPageWidget::PlaceChildren() {
  const std::vector<ui::Rect> bounds = page_.AlignedChildBounds();
  std::size_t i = 0;
  for (const Aligned& child : children_) {
    // Must skip the same children as SyncGeometry, because bounds are matched by order among the
    // unhidden ones: with the second of three hidden, the third takes bounds[1].
    if (!child.widget || child.widget->isHidden()) continue;
    if (i < bounds.size()) {
      // Moving a child only: its size stays what it was given, as the page
      // laid it out with that size.
      child.widget->removeEventFilter(this);
      // With the filter off, a resize event sent from here cannot start SyncGeometry in the middle
      // of this walk.
      child.widget->setGeometry(ui::qt::ToQRect(bounds[i]).translated(Frame(), Frame()));
      child.widget->installEventFilter(this);
    }
    ++i;
  }
  if (page_.ScrollBar().Visible) {
    bar_->setGeometry(ui::qt::ToQRect(page_.ScrollBarBounds()).translated(Frame(), Frame()));
    bar_->show();
  } else {
    bar_->hide();
  }
}

void ObjectPageWidget::MirrorScrollBar() {
  const TObjectPageScroll& s = page_.ScrollBar();
  // Changing the range or value would otherwise emit valueChanged, and the page would take its own
  // update for a move by the user.
  const QSignalBlocker block(bar_);
  // The range goes before the value, as the bar clamps to its current range: going from 0-10 to
  // 0-50 with position 40, the value would stop at 10 if set first.
  bar_->setRange(s.Min, s.Max);
  bar_->setPageStep(s.LargeChange);
  bar_->setSingleStep(1);
  bar_->setValue(s.Position);
}

void ObjectPageWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    const int frame = Frame();
    if (frame > 0) {
      // The sunken 3-D edge: shadow over highlight outside, dark shadow over
      // the face colour inside, each light at the bottom and right.
      const QRect outer = rect();
      auto line = [&](const QRect& r, ui::Color top_left, ui::Color bottom_right) {
        painter.setPen(ui::qt::ToQColor(top_left));
        painter.drawLine(r.bottomLeft(), r.topLeft());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.setPen(ui::qt::ToQColor(bottom_right));
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomRight(), r.bottomLeft());
      };
      line(outer, ui::clBtnShadow, ui::clBtnHighlight);
      // One pixel further in; the two rings together fill the 2 pixels that Frame returns, so the
      // two must change together.
      line(outer.adjusted(1, 1, -1, -1), ui::cl3DDkShadow, ui::clBtnFace);
      painter.translate(frame, frame);
    }
    ui::qt::QtCanvas canvas(&painter);
    page_.Paint(canvas);
  });
}

void ObjectPageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guarded([&] { SyncGeometry(); });
  PlaceChildren();
}

void ObjectPageWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  page_.SetShowing(true);
}

void ObjectPageWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  page_.SetShowing(false);
}

void ObjectPageWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  page_.SetFocused(true);
}

void ObjectPageWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  page_.SetFocused(false);
}

void ObjectPageWidget::keyPressEvent(QKeyEvent* event) {
  int key = VirtualKeyOf(event->key());
  if (key == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Decided before KeyDown, which may change the key through its reference. The range 0x21 to 0x28
  // covers the paging keys, End, Home and the four arrows.
  const bool navigation = key >= VK_PRIOR && key <= VK_DOWN;
  Guarded([&] { page_.KeyDown(key, ShiftStateOf(event->modifiers(), Qt::NoButton)); });
  // The page keeps its navigation keys (arrows inside dialogs included);
  // the others go on to the window.
  if (navigation) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ObjectPageWidget::mousePressEvent(QMouseEvent* event) {
  if (!IsPageButton(event->button())) return;
  const QPoint at = ToPage(event->position().toPoint());
  Guarded([&] {
    // Qt counts the button just pressed in buttons(), so a plain left press arrives as exactly
    // ssLeft, the value MouseDown selects on.
    page_.MouseDown(ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()),
                    at.x(), at.y());
  });
}

void ObjectPageWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!IsPageButton(event->button())) return;
  const QPoint at = ToPage(event->position().toPoint());
  // The second press of a double click: the double-click event, then a press
  // flagged double.
  Guarded([&] {
    // Qt sends this event in place of the second press, so MouseDown is called here as well;
    // without it the page would not capture the mouse for that press.
    if (event->button() == Qt::LeftButton) page_.DblClick();
    page_.MouseDown(ButtonOf(event->button()),
                    ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble, at.x(), at.y());
  });
}

void ObjectPageWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = ToPage(event->position().toPoint());
  Guarded([&] {
    page_.MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
  });
}

void ObjectPageWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!IsPageButton(event->button())) return;
  const QPoint at = ToPage(event->position().toPoint());
  Guarded([&] {
    // On release buttons() no longer holds the released button, so MouseUp has to learn it from
    // its first argument. It runs before Click, so capture and auto-scroll have ended when OnClick
    // is called.
    page_.MouseUp(ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()),
                  at.x(), at.y());
    // A click: pressed and released over the page with the left button.
    if (event->button() == Qt::LeftButton && ui::qt::ToQRect(page_.ClientRect()).contains(at))
      page_.Click();
  });
}

}  // namespace velor::navi
