// The updater's dialog font ("MS Sans Serif" 8 on Liberation Sans) and the
// dialog units it gives, so that both templates lay out from their tables.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

#include "ui/dialog_templates.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::updater::gui {

struct DialogFont {
  velor::ui::Font font;  // MS Sans Serif 8
  QFont qfont;
  velor::ui::FontMetrics metrics;
  int dpi = 96;
  // requires: a QGuiApplication exists.
  DialogFont();
  QRect Units(int x, int y, int w, int h) const;
  QRect Units(const DialogControl& c) const { return Units(c.x, c.y, c.w, c.h); }
};

// Every control carries its id in the "velorId" property (and, but for the
// tree list, as its object name), so tests and the layout find it.
void MarkControl(QWidget* w, int id);
QWidget* FindControl(QWidget* dialog, int id);

}  // namespace velor::updater::gui
