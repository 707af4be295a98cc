/*
 * Measures the dialog font at the screen's dpi, turns dialog units into pixels with the result,
 * and tags widgets with ids that FindControl later looks up.
 */
#include "ui/qt/dialog_font.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include "ui/layout.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_convert.h"

namespace velor::updater::gui {

DialogFont::DialogFont() {
  QScreen* s = QGuiApplication::primaryScreen();
  dpi = s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
  velor::ui::qt::QtCanvas measure(dpi);
  measure.SetFont(font);
  metrics = measure.Metrics();
  qfont = velor::ui::qt::ToQFont(font, dpi);
}

QRect DialogFont::Units(int x, int y, int w, int h) const {
  return velor::ui::qt::ToQRect(
      DialogUnitsRect(x, y, w, h, metrics.tm.ave_char_width, metrics.tm.height));
}

void MarkControl(QWidget* w, int id) {
  w->setProperty("velorId", id);
  // A name given earlier stays, since XNoFlickDescribe recognises the tree list by its object
  // name.
  if (w->objectName().isEmpty()) w->setObjectName(QString::number(id));
}

QWidget* FindControl(QWidget* dialog, int id) {
  // An unset property would convert to 0 and match id 0, hence the validity test.
  for (QWidget* w : dialog->findChildren<QWidget*>())
    if (w->property("velorId").isValid() && w->property("velorId").toInt() == id) return w;
  return nullptr;
}

}  // namespace velor::updater::gui
