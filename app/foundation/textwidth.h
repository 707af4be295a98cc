// Text measuring on a canvas of the GUI layer.
#pragma once

#include <cstdint>

#include "ui/canvas.h"

namespace velor::foundation {

// Width in pixels of `text` on `canvas`, measured up to n characters (0: the
// whole text) but never past the first CR or LF. Nil or empty text, or no
// canvas: 0. The width is a 16-bit value: wider texts give 65535.
std::uint16_t TextWidthLine(ui::Canvas* canvas, const char* text, std::uint32_t n);

}  // namespace velor::foundation
