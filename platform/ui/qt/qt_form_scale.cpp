#include "ui/qt/qt_form_scale.h"

#include <QApplication>
#include <QFont>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace velor::ui::qt {
namespace {

// The design font: 9 points at 96 pixels an inch.
constexpr double kDesignDpi = 96;
constexpr double kDesignEm = 9 * kDesignDpi / 72;

// The em of `font` in pixels at `dpi` logical pixels an inch.
double EmPixels(const QFont& font, double dpi) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * dpi / 72;
}

// Whether `layout`, or a layout inside it, places `w`.
bool Holds(QLayout* layout, const QWidget* w) {
  if (layout->indexOf(w) >= 0) return true;
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layout->itemAt(i)->layout(); inner != nullptr && Holds(inner, w)) return true;
  return false;
}

bool PlacedByLayout(const QWidget& w) {
  QWidget* parent = w.parentWidget();
  return parent != nullptr && parent->layout() != nullptr && Holds(parent->layout(), &w);
}

// Whether the children of `w` are the form's (placed by the form's code)
// rather than the insides of a compound widget. Classes without a meta
// object of their own (the program's windows and panels) report their Qt
// base.
bool HoldsFormControls(const QWidget& w) {
  const char* name = w.metaObject()->className();
  for (const char* plain : {"QWidget", "QFrame", "QGroupBox", "QStackedWidget", "QDialog"})
    if (std::strcmp(name, plain) == 0) return true;
  return false;
}

// The limits set by the form's code (a fixed height, a largest width).
void ScaleLimits(QWidget& w, double s) {
  const QSize least = w.minimumSize();
  const QSize most = w.maximumSize();
  const auto limit = [s](int v, int none) { return v == none ? v : Scaled(v, s); };
  w.setMinimumSize(limit(least.width(), 0), limit(least.height(), 0));
  w.setMaximumSize(limit(most.width(), QWIDGETSIZE_MAX), limit(most.height(), QWIDGETSIZE_MAX));
}

void ScaleChildren(QWidget& parent, const FormScale& scale, bool form_controls) {
  for (QObject* o : parent.children()) {
    if (!o->isWidgetType()) continue;
    auto& w = *static_cast<QWidget*>(o);
    if (w.isWindow()) continue;  // a window of its own scales itself
    if (form_controls) {
      ScaleLimits(w, scale.size);
      if (!PlacedByLayout(w)) w.setGeometry(Scaled(w.geometry(), scale.size));
    }
    if (auto* control = dynamic_cast<ScalesWithForm*>(&w)) control->ScaleWithForm(scale);
    ScaleChildren(w, scale, form_controls && HoldsFormControls(w));
  }
}

}  // namespace

FormScale FormScaleOf(const QWidget& form) {
  const int dpi = std::max(form.logicalDpiY(), 1);
  FormScale scale;
  scale.size = std::max(1.0, EmPixels(QApplication::font(), dpi) / kDesignEm);
  scale.font = scale.size * kDesignDpi / dpi;
  return scale;
}

int Scaled(int design, double scale) {
  return static_cast<int>(std::lround(design * scale));
}

QSize Scaled(QSize design, double scale) {
  return {Scaled(design.width(), scale), Scaled(design.height(), scale)};
}

QRect Scaled(const QRect& design, double scale) {
  return {QPoint(Scaled(design.x(), scale), Scaled(design.y(), scale)), Scaled(design.size(), scale)};
}

Font Scaled(Font design, const FormScale& scale) {
  design.size = std::max(1, Scaled(design.size, scale.font));
  return design;
}

FormScale ScaleForm(QWidget& form) {
  const FormScale scale = FormScaleOf(form);
  if (!scale.Scales()) return scale;
  if (form.minimumSize() == form.maximumSize()) {
    form.setFixedSize(Scaled(form.size(), scale.size));
  } else {
    ScaleLimits(form, scale.size);
    form.resize(Scaled(form.size(), scale.size));
  }
  ScaleChildren(form, scale, true);
  return scale;
}

}  // namespace velor::ui::qt
