/*
 * Fills new bitmaps and picks their automatic transparent colour.
 */
#include "ui/bitmap.h"

namespace velor::ui {

Bitmap::Bitmap(int width, int height, Color fill) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  // The cast keeps the product from overflowing int.
  pixels_.assign(static_cast<std::size_t>(width) * height, fill);
}

Color Bitmap::AutoTransparentColor() const {
  return Empty() ? clNone : Pixel(0, height_ - 1);
}

}  // namespace velor::ui
