/*
 * Runs a Qt line edit together with a model that decides its height, colours, button, echo and
 * keys. Model changes arrive through OnChanged and Sync, which lays the widget out; text, focus,
 * geometry and enabled state go back to the model from the Qt handlers. A flag keeps a resize made
 * by Sync from being taken as new geometry. Mouse presses are tested at the window, ahead of the
 * edit and its button.
 */
#include "ui/controls/qt/link_edit_widget.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QWindow>

#include "ui/controls/qt/window_buttons.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

// The application's style, echoing typed characters as one of our choice.
class EchoStyle : public QProxyStyle {
 public:
  // Given a style's name, QProxyStyle makes a base style of its own; given the application's style
  // object, it would take ownership of it.
  explicit EchoStyle(QChar echo)
      : QProxyStyle(QApplication::style()->name()), echo_(echo) {}
  QChar Echo() const { return echo_; }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return echo_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

 private:
  QChar echo_;
};

// The embedded button: painted by its model; a press on it reaches it only
// where the edit box's hit test lets it (see LinkEditWidget::Hit), a release
// over the button clicks it.
class LinkButtonWidget : public QWidget {
 public:
  LinkButtonWidget(LinkEditWidget* edit, TLinkEdit& model) : QWidget(edit), model_(model) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    Guarded([&] {
      QPainter painter(this);
      ui::qt::QtCanvas canvas(&painter);
      model_.Button().Paint(canvas);
    });
  }
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    Guarded([&] {
      // The down state is set only when the model accepts the press, and the release handler
      // relies on it: without it, a release does nothing.
      if (model_.ButtonMouseDown()) model_.Button().SetDown(true);
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() != Qt::LeftButton || !model_.Button().Down()) return;
    Guarded([&] {
      model_.Button().SetDown(false);
      // A press dragged off the button and let go outside lifts the button without a click.
      if (rect().contains(e->position().toPoint())) model_.ButtonClick();
    });
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

 private:
  TLinkEdit& model_;
};

LinkEditWidget::LinkEditWidget(QWidget* parent, TLabelOwner* owner)
    : QLineEdit(parent), model_(owner) {
  button_ = new LinkButtonWidget(this, model_);
  setFont(ui::qt::ToQFont(model_.Font(), logicalDpiY()));
  model_.SetParent(parent);
  model_.can_focus_ = [this] { return isEnabled() && isVisible(); };
  model_.request_focus_ = [this] { setFocus(Qt::OtherFocusReason); };
  model_.OnSelectAll = [this] { selectAll(); };
  model_.OnChanged = [this] { Sync(); };
  model_.Button().OnChanged = [this] { button_->update(); };
  connect(this, &QLineEdit::textChanged,
          [this](const QString& text) { Guarded([&] { model_.SetText(ui::qt::ToAnsi(text)); }); });
  // The model learns the widget's place first, because Sync takes the height from the model's
  // bounds.
  TakeGeometry();
  Sync();
}

LinkEditWidget::~LinkEditWidget() {
  // Both callbacks capture this widget, so they are cleared before its members and its child
  // button go.
  model_.OnChanged = nullptr;
  model_.Button().OnChanged = nullptr;
  if (echo_style_) setStyle(nullptr);  // before the style goes
}

QWidget* LinkEditWidget::ButtonWidget() const {
  return button_;
}

void LinkEditWidget::SetName(const QString& name) {
  setObjectName(name);
  model_.SetName(ui::qt::ToAnsi(name));
}

void LinkEditWidget::ScaleWithForm(const ui::qt::FormScale& scale) {
  TakeGeometry();
  model_.SetFont(ui::qt::Scaled(model_.Font(), scale));
  setFont(ui::qt::ToQFont(model_.Font(), logicalDpiY()));
}

QSize LinkEditWidget::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  hint.setHeight(std::max(hint.height(), model_.PreferredHeight()));
  return hint;
}

QSize LinkEditWidget::minimumSizeHint() const {
  QSize hint = QLineEdit::minimumSizeHint();
  hint.setHeight(std::max(hint.height(), model_.PreferredHeight()));
  return hint;
}

void LinkEditWidget::TakeGeometry() {
  // The resize in Sync can come back through resizeEvent; while the flag is set, the model's own
  // bounds stand.
  if (syncing_) return;
  model_.SetBounds(ui::qt::FromQRect(geometry()));
}

void LinkEditWidget::Sync() {
  if (syncing_) return;
  syncing_ = true;
  const QRect wanted = ui::qt::ToQRect(model_.BoundsRect());
  // Only the height follows the model; the width stays as the widget has it.
  if (wanted.height() != height()) resize(width(), wanted.height());
  // Qt's frame is the sunken 3-D edge; a border alone is a line drawn in
  // paintEvent, inside which the text keeps off. The button sits inside the
  // frame; the editing rectangle stops before it.
  setFrame(model_.Ctl3D() && model_.Border());
  const int inset = model_.FrameSide();
  const int line = model_.Border() && !model_.Ctl3D() ? 1 : 0;
  const ui::Rect b = model_.Button().BoundsRect();
  // The model counts the button's left from inside the frame: a left of 83 with an inset of 2 puts
  // it at x 85. The top is the inset itself.
  button_->setGeometry(b.left + inset, inset, b.Width(), b.Height());
  button_->setVisible(model_.ShowButton());
  const ui::Size client = model_.ClientSize();
  // The right margin covers what lies beyond the editing rectangle: a client 100 wide with the
  // rectangle ending at 83 gives 17, or 18 with the drawn line.
  setTextMargins(line, line, client.width - model_.EditRect().right + line, line);
  SyncEcho();
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ui::qt::ToQColor(model_.Color()));
  setPalette(pal);
  update();
  syncing_ = false;
}

void LinkEditWidget::SyncEcho() {
  const char echo = model_.PasswordChar();
  if (echo == 0) {
    setEchoMode(QLineEdit::Normal);
    if (echo_style_) {
      setStyle(nullptr);  // the application's style again
      echo_style_.reset();
    }
    return;
  }
  const QChar shown = ui::qt::FromAnsi(std::string_view(&echo, 1)).at(0);
  if (!echo_style_ || echo_style_->Echo() != shown) {
    auto next = std::make_unique<EchoStyle>(shown);
    // setStyle takes no ownership, so the new style is set before the assignment destroys the old
    // one, and the widget is never left pointing at a dead style.
    setStyle(next.get());
    echo_style_ = std::move(next);
  }
  setEchoMode(QLineEdit::Password);
}

bool LinkEditWidget::Hit(int x) const {
  // From the widget's coordinates to the model's, which start inside the frame: with a side of 2,
  // x 85 is tested as 83.
  return model_.HitTest(x - model_.FrameSide());
}

bool LinkEditWidget::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease)
    return false;
  QWidget* top = window();
  // The filter stays on the handle of a window the edit has left, so events from there are passed
  // over.
  if (watched != top->windowHandle()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(e);
  if (type == QEvent::MouseButtonRelease) {
    // A release is swallowed only when the press of the same button was, so that Qt sees presses
    // and releases in pairs.
    if (!(dropped_ & mouse->button())) return false;
    dropped_ &= ~mouse->button();
    return true;
  }
  const QPoint at = mouse->position().toPoint();
  QWidget* under = top->childAt(at);
  if (under != this && under != button_) return false;
  // Starts as true, so a test that is cut short lets the press through.
  bool hit = true;
  // Mapped to the edit even when the mouse is over the button, as Hit expects the edit's
  // coordinates for both.
  Guarded([&] { hit = Hit(mapFrom(top, at).x()); });
  if (hit) return false;
  dropped_ |= mouse->button();
  return true;
}

void LinkEditWidget::keyPressEvent(QKeyEvent* e) {
  const bool alt = e->modifiers() & Qt::AltModifier;
  TEditKey key = TEditKey::Other;
  if (e->key() == Qt::Key_Down) key = TEditKey::Down;
  if (e->key() == Qt::Key_Escape) key = TEditKey::Escape;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = TEditKey::Enter;
  bool consumed = false;
  Guarded([&] {
    switch (model_.KeyDown(key, alt)) {
      case TLinkEditKey::kButtonClick:
        model_.ButtonClick();
        consumed = true;
        break;
      case TLinkEditKey::kOfferCancel:
        // With no cancel button the key stays unconsumed and goes on to the line edit below.
        if (QPushButton* cancel = CancelButtonOf(this)) {
          cancel->click();
          consumed = true;
        }
        break;
      case TLinkEditKey::kClickDefaults:
        ClickDefaultButtons(this);
        consumed = true;
        break;
      case TLinkEditKey::kDefault:
        break;
    }
  });
  if (consumed) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
  // Esc without a cancel button is left to the window.
  if (key == TEditKey::Escape) e->ignore();
}

void LinkEditWidget::focusInEvent(QFocusEvent* e) {
  // Qt's focus handling runs first, so a selection the model asks for in Enter is not undone by
  // it.
  QLineEdit::focusInEvent(e);
  Guarded([&] { model_.Enter(); });
}

void LinkEditWidget::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  Guarded([&] { model_.Leave(); });
}

void LinkEditWidget::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);  // the frame, and the text unless the model paints it
  Guarded([&] {
    QPainter painter(this);
    if (model_.Border() && !model_.Ctl3D()) {
      painter.setPen(ui::qt::ToQColor(ui::clWindowFrame));
      painter.setBrush(Qt::NoBrush);
      // A one-pixel outline reaches one pixel past the rectangle's size, so a widget 100 wide
      // needs 99 to keep its right edge on column 99.
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // With the focus, Qt's text and caret stay visible; the model paints over them only without
    // it.
    if (!model_.PaintsItself() || hasFocus()) return;
    painter.translate(model_.FrameSide(), model_.FrameSide());
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
    button_->update();
  });
}

void LinkEditWidget::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  Guarded([&] { TakeGeometry(); });
}

void LinkEditWidget::moveEvent(QMoveEvent* e) {
  QLineEdit::moveEvent(e);
  Guarded([&] { TakeGeometry(); });
}

void LinkEditWidget::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) Guarded([&] { model_.SetEnabled(isEnabled()); });
  if (e->type() == QEvent::ParentChange) Guarded([&] { model_.SetParent(parentWidget()); });
}

void LinkEditWidget::showEvent(QShowEvent* e) {
  QLineEdit::showEvent(e);
  // The native window need not exist at construction, so the filter goes in on show. Installing it
  // again on a later show does not make it run twice.
  if (QWindow* shown_in = window()->windowHandle()) shown_in->installEventFilter(this);
  Guarded([&] {
    model_.FirstErase();  // before the first paint: the colour by the focus
    model_.SetShowing(true);
  });
}

void LinkEditWidget::hideEvent(QHideEvent* e) {
  QLineEdit::hideEvent(e);
  Guarded([&] { model_.SetShowing(false); });
}

}  // namespace velor::navi::qt
