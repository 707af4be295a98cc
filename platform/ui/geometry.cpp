/*
 * Centres a size over a rectangle, then shifts the result into an area, each axis on its own.
 */
#include "ui/geometry.h"

namespace velor::ui {

namespace {
// With low 0 and high 100, a length of 30 at 80 moves back to 70.
int KeepInside(int pos, int length, int low, int high) {
  if (pos < low) return low;
  if (pos + length > high) return high - length;
  return pos;
}
// -3 gives -2 with Floor and -1 with TowardZero.
int Half(int value, Halving halving) {
  // An arithmetic shift rounds toward minus infinity (C++20).
  return halving == Halving::Floor ? value >> 1 : value / 2;
}
}  // namespace

Point CentredOver(Size size, const Rect& over, Halving halving) {
  return {over.left + Half(over.Width() - size.width, halving),
          over.top + Half(over.Height() - size.height, halving)};
}

Point CentredInside(Size size, const Rect& over, const Rect& area, Halving halving) {
  const Point at = CentredOver(size, over, halving);
  return {KeepInside(at.x, size.width, area.left, area.right),
          KeepInside(at.y, size.height, area.top, area.bottom)};
}

}  // namespace velor::ui
