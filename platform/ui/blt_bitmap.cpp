#include "ui/blt_bitmap.h"

#include <utility>

namespace velor::ui {

void TBltBitmap::MakeLike(const Bitmap& other) {
  // The sheet is built before it replaces this one: `other` may be *this.
  Bitmap sheet(other.Width(), other.Height(), ColorToRgb(clWindowFrame));
  static_cast<Bitmap&>(*this) = std::move(sheet);
}

}  // namespace velor::ui
