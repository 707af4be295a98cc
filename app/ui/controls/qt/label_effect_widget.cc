/*
 * Hosts a label model in a translucent widget: each change of the model runs Sync, which measures
 * it on a canvas without a painter and copies its name and bounds to the widget.
 */
#include "ui/controls/qt/label_effect_widget.h"

#include <QPainter>

#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

LabelEffectWidget::LabelEffectWidget(QWidget* parent,
                                     const std::function<void(TLabelEffect&)>& setup)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (setup) setup(model_);
  model_.OnChanged = [this] { Sync(); };
  Sync();
}

LabelEffectWidget::~LabelEffectWidget() {
  model_.OnChanged = nullptr;
}

void LabelEffectWidget::Sync() {
  // A change raised by Measure comes back here through OnChanged; the flag ends that inner call.
  if (syncing_) return;
  syncing_ = true;
  {
    ui::qt::QtCanvas canvas(logicalDpiY());
    model_.Measure(canvas);
  }
  syncing_ = false;
  setObjectName(QString::fromStdString(model_.Name()));
  setGeometry(ui::qt::ToQRect(model_.BoundsRect()));
  update();
}

void LabelEffectWidget::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    ui::qt::QtCanvas canvas(&painter);
    model_.Paint(canvas);
  });
}

}  // namespace velor::navi::qt
