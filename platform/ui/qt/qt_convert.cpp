/*
 * Translates texts, colours, fonts and the screen resolution between the layer and Qt; texts
 * convert one Windows-1252 byte to one UTF-16 unit and back, so lengths and positions agree on
 * both sides.
 */
#include "ui/qt/qt_convert.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "codepage/codepage.h"

namespace velor::ui::qt {

QString FromAnsi(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) {
    char32_t u = codepage::ToUnicode(codepage::Page::Cp1252, c);
    out.append(QChar(static_cast<char16_t>(u)));
  }
  return out;
}

std::string ToAnsi(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    int b = codepage::FromUnicode(codepage::Page::Cp1252, ch.unicode());
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

QColor ToQColor(Color c) {
  Color rgb = ColorToRgb(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont ToQFont(const Font& font, int dpi) {
  QFont f(QString::fromStdString(SubstituteFamily(font.name)));
  // Any 32-bit size can come from a settings file: keep the em height sane.
  const double px = std::round(font.size * static_cast<double>(dpi) / 72.0);
  // Clamped while still a double, because casting an out-of-range value to int is undefined. Size
  // 10 at 96 dpi gives 13.33, rounded to 13; a zero or negative size becomes 1, as Qt refuses
  // pixel sizes below that.
  f.setPixelSize(static_cast<int>(std::clamp(px, 1.0, 32767.0)));
  f.setKerning(false);
  f.setBold(font.style & kBold);
  f.setItalic(font.style & kItalic);
  f.setUnderline(font.style & kUnderline);
  f.setStrikeOut(font.style & kStrikeOut);
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

int ScreenDpi() {
  QScreen* s = QGuiApplication::primaryScreen();
  // Adding 0.5 before the cast rounds to the nearest integer: 95.6 becomes 96.
  return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace velor::ui::qt
