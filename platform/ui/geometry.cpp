#include "ui/geometry.h"

namespace velor::ui {

namespace {
int KeepInside(int pos, int length, int low, int high) {
  if (pos < low) return low;
  if (pos + length > high) return high - length;
  return pos;
}
}  // namespace

Point CentredInside(Size size, const Rect& over, const Rect& area) {
  int x = over.left + (over.Width() - size.width) / 2;
  int y = over.top + (over.Height() - size.height) / 2;
  return {KeepInside(x, size.width, area.left, area.right),
          KeepInside(y, size.height, area.top, area.bottom)};
}

}  // namespace velor::ui
