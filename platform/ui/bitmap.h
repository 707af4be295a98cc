// A picture in memory: width x height RGB pixels (0x00BBGGRR, as colours are
// kept), row by row from the top. The Qt side loads files and resources into
// it; the canvas draws it stretched into any rectangle.
#pragma once

#include <utility>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"

namespace velor::ui {

class Bitmap {
 public:
  Bitmap() = default;
  // A width x height bitmap filled with `fill`; negative sizes give an empty one.
  Bitmap(int width, int height, Color fill = clBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // requires: 0 <= x < Width(), 0 <= y < Height().
  Color Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void SetPixel(int x, int y, Color c) { pixels_[static_cast<std::size_t>(y) * width_ + x] = c; }
  const std::vector<Color>& Pixels() const { return pixels_; }

  // The colour table of the indexed image the bitmap was made from, as
  // colours are kept; empty for a direct-colour one. The pixels hold the
  // colours themselves either way.
  const std::vector<Color>& ColorTable() const { return color_table_; }
  void SetColorTable(std::vector<Color> table) { color_table_ = std::move(table); }

  // The colour of the bottom-left pixel, which a bitmap drawn with its
  // automatic transparent colour leaves out; clNone for an empty bitmap.
  Color AutoTransparentColor() const;

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
  std::vector<Color> color_table_;
};

}  // namespace velor::ui
