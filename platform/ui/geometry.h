// Points, sizes and rectangles in logical pixels, with the Windows rectangle
// convention: right and bottom lie just outside the area.
#pragma once

namespace velor::ui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  // The rectangle of the same size with its top-left corner at `at`.
  Rect MovedTo(Point at) const { return {at.x, at.y, at.x + Width(), at.y + Height()}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How a centring halves an odd difference: toward zero (navi32's boxes) or
// toward minus infinity (the updater's windows).
enum class Halving { TowardZero, Floor };

// The top-left of `size` centred over `over`, an odd difference halved as
// `halving` says.
Point CentredOver(Size size, const Rect& over, Halving halving = Halving::TowardZero);

// `size` centred over `over` (halves as `halving` says), then kept inside
// `area`: a left edge before the area's left moves to it, else a right edge
// past the area's right moves back to it; the same for top and bottom. This
// is how every message box is placed: on the active window, inside the
// screen's available geometry.
Point CentredInside(Size size, const Rect& over, const Rect& area,
                    Halving halving = Halving::TowardZero);

}  // namespace velor::ui
