// Bitmaps between the layer and Qt images.
#pragma once

#include <QImage>
#include <optional>

#include "ui/bitmap.h"

namespace velor::ui::qt {

// The bitmap as a Qt image; with `transparent`, pixels of that colour get
// alpha 0 and every other pixel is opaque.
QImage ToQImage(const Bitmap& bitmap, std::optional<Color> transparent = std::nullopt);
// The image's pixels (alpha dropped), and the colour table of an indexed
// image.
Bitmap FromQImage(const QImage& image);

}  // namespace velor::ui::qt
