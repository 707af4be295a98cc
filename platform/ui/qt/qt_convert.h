// Conversions between the layer's value types (Windows-1252 texts, COLORREF
// colours, Windows rectangles, fonts by Windows names) and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/platform.h"

class QWidget;

namespace velor::ui::qt {

QString FromAnsi(std::string_view bytes);
// Characters without a Windows-1252 counterpart become '?'.
std::string ToAnsi(const QString& text);

// The colour a layer colour paints with (system colours through the shared
// palette table).
QColor ToQColor(Color c);

inline QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}
inline Rect FromQRect(const QRect& r) {
  return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The Qt font that realises `font` at `dpi`: the Windows face on its
// installed metric equivalent, the em height size x dpi / 72 pixels (as a
// negative LOGFONT height), kerning off.
QFont ToQFont(const Font& font, int dpi);

// The layer's handle of a Qt window: the widget's address.
inline WindowHandle HandleOf(const QWidget* w) {
  return reinterpret_cast<WindowHandle>(w);
}

// The primary screen's logical dots per inch (96 while there is no screen).
int ScreenDpi();

}  // namespace velor::ui::qt
