/*
 * Shows a shared label model in a widget, with Sync copying the model's state over at each change.
 */
#include "ui/controls/qt/label_widgets.h"

#include <QPainter>

#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

// ------------------------------------------------------------ FontLabelWidget

FontLabelWidget::FontLabelWidget(QWidget* parent, std::shared_ptr<TFontLabel> model)
    : QWidget(parent), model_(std::move(model)) {
  model_->SetParent(parent);
  model_->OnChanged = [this] { Sync(); };
  Sync();
}

FontLabelWidget::~FontLabelWidget() {
  // The model is shared and can outlive the widget, which the callback captures.
  model_->OnChanged = nullptr;
}

void FontLabelWidget::ScaleWithForm(const ui::qt::FormScale& scale) {
  // The bounds go in before the font, as a change raised by SetFont runs Sync, which would put the
  // old place back.
  model_->SetBounds(ui::qt::FromQRect(geometry()));
  model_->SetFont(ui::qt::Scaled(model_->Font(), scale));
}

void FontLabelWidget::Sync() {
  QWidget* parent = static_cast<QWidget*>(const_cast<void*>(model_->Parent()));
  // setParent hides a widget, so the visibility is set after it.
  if (parent && parent != parentWidget()) setParent(parent);
  setObjectName(QString::fromStdString(model_->Name()));
  setGeometry(ui::qt::ToQRect(model_->BoundsRect()));
  setVisible(model_->Visible());
  update();
}

void FontLabelWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    ui::qt::QtCanvas canvas(&painter);
    model_->Paint(canvas);
  });
}

}  // namespace velor::navi::qt
