/*
 * Connects Qt widgets to the Qt-free control models: events are translated and passed to the
 * model, the model paints through a QtCanvas, and its callbacks ask Qt for a repaint. Size, scroll
 * position and selection can change from either side, so syncing_ marks a change under way and
 * stops it from echoing back. The list widgets share OwnerDrawListWidget, which works on whichever
 * model Attach gave it.
 */
#include "ui/controls/qt/control_widgets.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

namespace {

TMouseButton ButtonOf(const QMouseEvent* e) {
  if (e->button() == Qt::RightButton) return TMouseButton::mbRight;
  if (e->button() == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

QPoint At(const QMouseEvent* e) {
  return e->position().toPoint();
}

ui::Color FromQColor(const QColor& c) {
  return ui::Rgb(c.red(), c.green(), c.blue());
}

}  // namespace

// ------------------------------------------------------------ NewHeaderWidget

NewHeaderWidget::NewHeaderWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking Qt sends moves only while a button is held, and the cursor could not change
  // over a border beforehand.
  setMouseTracking(true);
  model_.OnInvalidate = [this] { update(); };
}

// Scales the font and widths the model holds now, not stored design values, so a second call
// scales them again.
void NewHeaderWidget::ScaleWithForm(const ui::qt::FormScale& scale) {
  model_.SetFont(ui::qt::Scaled(model_.Font(), scale));
  for (int i = 0; i < static_cast<int>(model_.Sections().size()); ++i)
    model_.SetSectionWidth(i, ui::qt::Scaled(model_.SectionWidth(i), scale.size));
}

void NewHeaderWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
  });
}

void NewHeaderWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Guarded([&] { model_.SetClientSize({width(), height()}); });
}

void NewHeaderWidget::mousePressEvent(QMouseEvent* e) {
  Guarded([&] { model_.MouseDown(ButtonOf(e), At(e).x(), At(e).y()); });
}

void NewHeaderWidget::mouseMoveEvent(QMouseEvent* e) {
  Guarded([&] {
    // During a drag the split cursor stays even when the mouse is away from the border; otherwise
    // it shows only where a press would start one.
    const bool sizing = model_.Sizing() >= 0 ||
                        (model_.AllowResize() && model_.SizingSectionAt(At(e).x(), At(e).y()) >= 0);
    if (sizing)
      setCursor(Qt::SplitHCursor);
    else
      unsetCursor();
    model_.MouseMove(At(e).x(), At(e).y());
  });
}

void NewHeaderWidget::mouseReleaseEvent(QMouseEvent* e) {
  Guarded([&] { model_.MouseUp(ButtonOf(e), At(e).x(), At(e).y()); });
}

// ----------------------------------------------------------- TransImageWidget

TransImageWidget::TransImageWidget(QWidget* parent) : QWidget(parent) {
  resize(105, 105);
  model_.ClientToScreen = [this](ui::Point p) {
    const QPoint g = mapToGlobal(QPoint(p.x, p.y));
    return ui::Point{g.x(), g.y()};
  };
  model_.OnPaint = [this](TImagePaint what) {
    // The model can change its own size and the widget follows. The flag keeps the resulting
    // resizeEvent from setting the bounds in the model again.
    const QRect wanted = ui::qt::ToQRect(model_.BoundsRect());
    if (!syncing_ && wanted.size() != size()) {
      syncing_ = true;
      resize(wanted.size());
      syncing_ = false;
    }
    // A widget can be painted only inside its paint event, so the border asked for is remembered
    // and drawn there at every paint, until another border replaces it or a repaint request drops
    // it.
    if (what == TImagePaint::kRaised) drawn_ = TImageBorder::kRaised;
    if (what == TImagePaint::kSunken) drawn_ = TImageBorder::kSunken;
    if (what == TImagePaint::kErase) drawn_ = TImageBorder::kErase;
    if (what == TImagePaint::kRepaint || what == TImagePaint::kRepaintNow) drawn_.reset();
    // repaint paints before it returns, while update only queues a paint event.
    if (what == TImagePaint::kRepaintNow)
      repaint();
    else
      update();
  };
}

void TransImageWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    // Read at every paint, so a changed palette of the parent is picked up without a separate
    // notification.
    if (parentWidget()) model_.SetParentColor(FromQColor(parentWidget()->palette().color(QPalette::Window)));
    QPainter painter(this);
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
    if (drawn_) model_.DrawBorder(canvas, *drawn_);
  });
}

void TransImageWidget::enterEvent(QEnterEvent*) {
  Guarded([&] { model_.MouseEnter(); });
}

void TransImageWidget::leaveEvent(QEvent*) {
  Guarded([&] { model_.MouseLeave(); });
}

void TransImageWidget::mousePressEvent(QMouseEvent* e) {
  Guarded([&] { model_.MouseDown(e->button() == Qt::LeftButton); });
}

void TransImageWidget::mouseReleaseEvent(QMouseEvent* e) {
  Guarded([&] {
    // Qt keeps sending mouse events to the pressed widget while the button is held, so a release
    // outside the rectangle arrives here as well.
    if (!rect().contains(At(e)) && model_.Down()) {
      model_.MouseLeave();  // released off the image: no click
      return;
    }
    model_.MouseUp(e->button() == Qt::LeftButton);
  });
}

void TransImageWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (syncing_) return;
  // SetBounds can call back into OnPaint; with the flag up that callback does not resize the
  // widget while its new geometry is still being taken over.
  syncing_ = true;
  Guarded([&] { model_.SetBounds(ui::qt::FromQRect(geometry())); });
  syncing_ = false;
}

void TransImageWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (syncing_) return;
  syncing_ = true;
  Guarded([&] { model_.SetBounds(ui::qt::FromQRect(geometry())); });
  syncing_ = false;
}

void TransImageWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) Guarded([&] { model_.SetEnabled(isEnabled()); });
}

// -------------------------------------------------------- OwnerDrawListWidget

OwnerDrawListWidget::OwnerDrawListWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  own_ = std::make_unique<TOwnerDrawListBox>();
  Attach(own_.get());
}

// Makes no model. The deriving class must call Attach from its own constructor, because a model
// that is its member does not exist yet while this one runs.
OwnerDrawListWidget::OwnerDrawListWidget(QWidget* parent, Hosted) : QAbstractScrollArea(parent) {}

void OwnerDrawListWidget::ScaleWithForm(const ui::qt::FormScale& scale) {
  // The row height first: a list that sets its rows from its font (TListBoxEx)
  // then sets them from the scaled font, instead of having them scaled twice.
  list_->SetItemHeight(ui::qt::Scaled(list_->ItemHeight(), scale.size));
  list_->SetFont(ui::qt::Scaled(list_->Font(), scale));
  SyncScrollBars();
}

OwnerDrawListWidget::~OwnerDrawListWidget() {
  Detach();
}

void OwnerDrawListWidget::Detach() {
  // The callback captures this widget, so it is removed before the pointer is dropped. The model
  // must still be alive at this point.
  if (list_) list_->OnInvalidate = nullptr;
  list_ = nullptr;
}

void OwnerDrawListWidget::Attach(TOwnerDrawListBox* model) {
  list_ = model;
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->OnInvalidate = [this] { viewport()->update(); };
  // The model's client is the viewport, the area left beside the scroll bars, and not the whole
  // widget.
  list_->SetClientSize({viewport()->width(), viewport()->height()});
}

void OwnerDrawListWidget::SyncScrollBars() {
  // Setting a range or value can trigger scrollContentsBy, which would write half-updated bar
  // positions back into the model; the flag makes it return at once.
  if (syncing_ || !list_) return;
  syncing_ = true;
  QScrollBar* v = verticalScrollBar();
  const int rows = list_->VisibleRows();
  // The vertical bar counts rows, not pixels: 20 items with 6 whole rows visible give 0 to 14, the
  // same limits the model keeps for TopIndex.
  v->setRange(0, std::max(0, list_->Count() - rows));
  v->setPageStep(rows);
  v->setValue(list_->TopIndex());
  QScrollBar* h = horizontalScrollBar();
  // The horizontal bar counts pixels: an extent of 304 in a client of 120 gives 0 to 184. Extent 0
  // gives an empty range, which hides the bar.
  h->setRange(0, std::max(0, list_->HorizontalExtent() - list_->ClientSize().width));
  h->setPageStep(std::max(1, list_->ClientSize().width));
  h->setSingleStep(8);
  h->setValue(list_->ScrollX());
  syncing_ = false;
}

void OwnerDrawListWidget::paintEvent(QPaintEvent*) {
  bool changed = false;
  Guarded([&] {
    const int extent = list_->HorizontalExtent();
    QPainter painter(viewport());
    ui::qt::QtCanvas canvas(&painter);
    list_->Paint(canvas);
    changed = extent != list_->HorizontalExtent();
  });
  // The extent is known only after a paint; the bars follow it outside it.
  if (changed) QTimer::singleShot(0, this, [this] { Guarded([&] { SyncScrollBars(); }); });
}

void OwnerDrawListWidget::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  Guarded([&] {
    list_->SetClientSize({viewport()->width(), viewport()->height()});
    SyncScrollBars();
  });
}

void OwnerDrawListWidget::keyPressEvent(QKeyEvent* e) {
  TListKey key;
  switch (e->key()) {
    case Qt::Key_Up: key = TListKey::Up; break;
    case Qt::Key_Down: key = TListKey::Down; break;
    case Qt::Key_Left: key = TListKey::Left; break;
    case Qt::Key_Right: key = TListKey::Right; break;
    case Qt::Key_PageUp: key = TListKey::PageUp; break;
    case Qt::Key_PageDown: key = TListKey::PageDown; break;
    case Qt::Key_Home: key = TListKey::Home; break;
    case Qt::Key_End: key = TListKey::End; break;
    default:
      QAbstractScrollArea::keyPressEvent(e);
      return;
  }
  bool used = false;
  Guarded([&] {
    used = list_->KeyDown(key);
    // A key can move TopIndex or ScrollX, and the bars have to follow.
    SyncScrollBars();
  });
  if (used)
    e->accept();
  else
    QAbstractScrollArea::keyPressEvent(e);
}

void OwnerDrawListWidget::mousePressEvent(QMouseEvent* e) {
  // Comes before the button test, so a right click takes the focus too, and before Click, so the
  // model already knows about the focus when the selection changes.
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton) return;
  Guarded([&] {
    list_->Click(At(e).x(), At(e).y());
    SyncScrollBars();
  });
}

void OwnerDrawListWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Qt delivers a normal press first, so the first click has already gone through Click.
  Guarded([&] { list_->DoubleClick(At(e).x(), At(e).y()); });
}

void OwnerDrawListWidget::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  Guarded([&] { list_->SetFocused(true); });
}

void OwnerDrawListWidget::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  Guarded([&] { list_->SetFocused(false); });
}

// Replaces the base class's scrolling by pixel offsets: the distances are ignored and the model
// takes the bars' absolute values, rows down and pixels across.
void OwnerDrawListWidget::scrollContentsBy(int, int) {
  if (syncing_) return;
  Guarded([&] {
    list_->SetTopIndex(verticalScrollBar()->value());
    list_->SetScrollX(horizontalScrollBar()->value());
  });
  viewport()->update();
}

// ------------------------------------------------------------ ListBoxExWidget

ListBoxExWidget::ListBoxExWidget(QWidget* parent, TLabelOwner* owner)
    : OwnerDrawListWidget(parent, Hosted{}), model_(owner) {
  Attach(&model_);
  model_.SetParent(parent);
  // The model knows no window, so the label link's questions about focus are answered by the
  // widget through these two callbacks.
  model_.can_focus_ = [this] { return isEnabled() && isVisible(); };
  model_.request_focus_ = [this] { setFocus(Qt::OtherFocusReason); };
  model_.SetFont(model_.Font());  // the item height from the font
}

void ListBoxExWidget::SetName(const QString& name) {
  setObjectName(name);
  model_.SetName(ui::qt::ToAnsi(name));
}

void ListBoxExWidget::moveEvent(QMoveEvent* e) {
  OwnerDrawListWidget::moveEvent(e);
  // geometry is in the parent's coordinates, which the model needs to place its label beside the
  // list.
  Guarded([&] { model_.SetBounds(ui::qt::FromQRect(geometry())); });
}

void ListBoxExWidget::resizeEvent(QResizeEvent* e) {
  OwnerDrawListWidget::resizeEvent(e);
  Guarded([&] { model_.SetBounds(ui::qt::FromQRect(geometry())); });
}

// ----------------------------------------------------------- ComboBoxExWidget

ComboBoxExWidget::ComboBoxExWidget(QWidget* parent) : QComboBox(parent) {
  model_.OnClick = [this] {
    if (OnClick) OnClick();
  };
  // Carries an index change made by the model to the combo box. While SyncItems or ClosedKey runs,
  // the index came from the combo box itself and is not sent back.
  model_.OnIndexChanged = [this](int index) {
    if (syncing_) return;
    syncing_ = true;
    setCurrentIndex(index);
    syncing_ = false;
  };
  // activated is emitted for the user's choices only, so the setCurrentIndex above does not come
  // back as a pick.
  connect(this, &QComboBox::activated, [this](int index) { Guarded([&] { model_.Pick(index); }); });
}

void ComboBoxExWidget::SyncItems() {
  syncing_ = true;
  // The count goes first, so that the index is set against the items now present.
  model_.SetCount(count());
  model_.SetItemIndex(currentIndex());
  syncing_ = false;
}

void ComboBoxExWidget::showPopup() {
  Guarded([&] {
    // Items may have been added to the combo box directly, so the model is brought up to date
    // before it is told that the list opens.
    SyncItems();
    model_.DropDown();
  });
  QComboBox::showPopup();
  // Set after the popup is shown, so that it overrides the width Qt chose; a width of 0 or less
  // leaves Qt's.
  if (model_.ListBoxWidth() > 0) view()->window()->setFixedWidth(model_.ListBoxWidth());
}

void ComboBoxExWidget::hidePopup() {
  QComboBox::hidePopup();
  // A pick reports itself (activated) right after the list closes; a list
  // closed without one (Esc, a click elsewhere) puts the index back.
  QTimer::singleShot(0, this, [this] {
    Guarded([&] {
      if (model_.DroppedDown()) model_.Escape();
    });
  });
}

void ComboBoxExWidget::keyPressEvent(QKeyEvent* e) {
  // Gives the model the index from before the key; after the base class has handled it, ClosedKey
  // gets the new one.
  Guarded([&] { SyncItems(); });
  QComboBox::keyPressEvent(e);
  Guarded([&] {
    if (!model_.DroppedDown()) {
      syncing_ = true;
      model_.ClosedKey(currentIndex());
      syncing_ = false;
    }
  });
}

}  // namespace velor::navi::qt
