// TBltBitmap: a bitmap that can take another one's size as a blank sheet in
// the window-frame colour, ready to be drawn on over the same area.
#pragma once

#include "ui/bitmap.h"

namespace velor::ui {

class TBltBitmap : public Bitmap {
 public:
  using Bitmap::Bitmap;

  // Takes `other`'s width and height and fills every pixel with the RGB
  // value of clWindowFrame; an empty `other` leaves this one empty. `other`
  // may be this bitmap.
  void MakeLike(const Bitmap& other);
};

}  // namespace velor::ui
