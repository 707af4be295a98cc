#include "ui/controls/qt/link_edit_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/qt/window_buttons.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

// The embedded button: painted by its model; a press on a disabled button
// is swallowed, a release over the button clicks it.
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
      if (model_.ButtonMouseDown()) model_.Button().SetDown(true);
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() != Qt::LeftButton || !model_.Button().Down()) return;
    Guarded([&] {
      model_.Button().SetDown(false);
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
  TakeGeometry();
  Sync();
}

LinkEditWidget::~LinkEditWidget() {
  model_.OnChanged = nullptr;
  model_.Button().OnChanged = nullptr;
}

QWidget* LinkEditWidget::ButtonWidget() const {
  return button_;
}

void LinkEditWidget::SetName(const QString& name) {
  setObjectName(name);
  model_.SetName(ui::qt::ToAnsi(name));
}

void LinkEditWidget::TakeGeometry() {
  if (syncing_) return;
  model_.SetBounds(ui::qt::FromQRect(geometry()));
}

void LinkEditWidget::Sync() {
  if (syncing_) return;
  syncing_ = true;
  const QRect wanted = ui::qt::ToQRect(model_.BoundsRect());
  if (wanted.height() != height()) resize(width(), wanted.height());
  // The button sits inside the frame; the editing rectangle stops before it.
  const int inset = 2;  // the 3-D border
  const ui::Rect b = model_.Button().BoundsRect();
  button_->setGeometry(b.left + inset, inset, b.Width(), b.Height());
  button_->setVisible(model_.ShowButton());
  const ui::Size client = model_.ClientSize();
  setTextMargins(0, 0, client.width - model_.EditRect().right, 0);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ui::qt::ToQColor(model_.Color()));
  setPalette(pal);
  update();
  syncing_ = false;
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
  QLineEdit::focusInEvent(e);
  Guarded([&] { model_.Enter(); });
}

void LinkEditWidget::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  Guarded([&] { model_.Leave(); });
}

void LinkEditWidget::paintEvent(QPaintEvent* e) {
  if (!model_.PaintsItself() || hasFocus()) {
    QLineEdit::paintEvent(e);
    return;
  }
  Guarded([&] {
    QLineEdit::paintEvent(e);  // the frame
    QPainter painter(this);
    const int inset = 2;  // the 3-D border
    painter.translate(inset, inset);
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
  });
  button_->update();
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
