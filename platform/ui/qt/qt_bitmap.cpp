/*
 * Copies pixels one by one between the layer's bitmaps, whose colours hold red in the low byte,
 * and Qt's 32-bit images, whose pixels hold blue there.
 */
#include "ui/qt/qt_bitmap.h"

namespace velor::ui::qt {

QImage ToQImage(const Bitmap& bitmap, std::optional<Color> transparent) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
  const Color cut = transparent ? ColorToRgb(*transparent) : clNone;
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Both sides of the comparison pass through ColorToRgb, so a system colour given as
      // transparent matches by the RGB it stands for.
      const Color c = ColorToRgb(bitmap.Pixel(x, y));
      const int alpha = transparent && c == cut ? 0 : 255;
      line[x] = qRgba(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha);
    }
  }
  return image;
}

Bitmap FromQImage(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  Bitmap bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      bitmap.SetPixel(x, y, Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
  }
  // Taken from the source, since the 32-bit copy has no colour table; empty for a non-indexed
  // image.
  std::vector<Color> table;
  for (const QRgb c : source.colorTable()) table.push_back(Rgb(qRed(c), qGreen(c), qBlue(c)));
  bitmap.SetColorTable(std::move(table));
  return bitmap;
}

}  // namespace velor::ui::qt
