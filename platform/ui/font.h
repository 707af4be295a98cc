// Fonts by their Windows names and sizes in points, and the metrics the
// system's layout arithmetic reads (GetTextMetrics fields and per-byte
// advances of Windows-1252 text).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/color.h"

namespace velor::ui {

enum FontStyle : std::uint8_t {
  kBold = 1,
  kItalic = 2,
  kUnderline = 4,
  kStrikeOut = 8,
};
using FontStyles = std::uint8_t;  // a set of FontStyle bits

struct Font {
  std::string name = "MS Sans Serif";  // Windows name; the Qt side maps it
  int size = 8;                        // points
  FontStyles style = 0;
  Color color = clWindowText;
  friend bool operator==(const Font&, const Font&) = default;
};

// The fields of the Windows TEXTMETRIC that the system uses, in pixels of the
// device the font is realised on.
struct TextMetrics {
  int height = 0;            // tmHeight = ascent + descent
  int ascent = 0;            // tmAscent
  int descent = 0;           // tmDescent
  int external_leading = 0;  // tmExternalLeading
  int ave_char_width = 0;    // tmAveCharWidth
  int max_char_width = 0;    // tmMaxCharWidth
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Per-byte advances measured the first time each byte is asked for. A
// realised font's advance costs a glyph load, and a byte the face lacks a
// search of the fallback fonts; text uses few of the 256 bytes. Shared by
// every copy of one font's metrics; safe to call from any thread.
class AdvanceSource {
 public:
  virtual ~AdvanceSource() = default;
  virtual int Of(unsigned char byte) const = 0;
};

// Everything text layout needs of a realised font: text is drawn glyph by
// glyph at these integer advances, so a measured width is the drawn width.
struct FontMetrics {
  TextMetrics tm;
  std::array<int, 256> advance{};  // pixels per byte of Windows-1252 text
  // When set, the advances come from here and `advance` is not read.
  std::shared_ptr<const AdvanceSource> measured;

  int Advance(unsigned char byte) const {
    return measured ? measured->Of(byte) : advance[byte];
  }
};

// The installed family that stands for a Windows face name: Arial and
// MS Sans Serif on Liberation Sans, Times New Roman on Liberation Serif,
// Courier New on Liberation Mono (metric equivalents); names compare ignoring
// ASCII case; any other name is returned unchanged.
std::string SubstituteFamily(std::string_view windows_name);

}  // namespace velor::ui
