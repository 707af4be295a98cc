// Test encoder of the program's LZW format (the layout is described beside
// the decoder, app/foundation/lzw.h). Greedy LZW: the longest known string
// is coded each time; a widen code (256) goes out before any code that needs
// more bits, a reset (257) when the next free code reaches the table size,
// then the end code (258), padding to a whole 16-bit word, and one more zero
// word when the code bits fill whole words exactly (the decoder reads a word
// ahead whenever the width is at least the bits it has buffered).
//
// Linked by the tests and the sample-data builder; never by the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velor::lzwenc {

struct Options {
  // Writes the "LZW" header with `width` as its width byte.
  bool header = false;
  // Maximum code width; outside 9..13 the codes use 13 (a header still
  // carries the value given, to exercise the decoder's rule).
  int width = 13;
};

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> data, Options options = {});
std::vector<std::uint8_t> Encode(std::string_view text, Options options = {});

}  // namespace velor::lzwenc
