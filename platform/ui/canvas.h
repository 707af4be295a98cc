// The drawing surface every window, control and printout paints on: a font
// with its metrics, text runs, lines and filled rectangles. Texts are
// Windows-1252 bytes; no call converts them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ui/bitmap.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::ui {

// SetTextAlign values: where (x, y) of a text run sits on the run.
enum TextAlign : unsigned {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};

// SetTextJustification: `extra` pixels spread over the `breaks` blanks of the
// next runs, the remainder going one pixel each to the first blanks.
struct Justification {
  int extra = 0;
  int breaks = 0;
  friend bool operator==(const Justification&, const Justification&) = default;
};

// One text run as TextOut draws it.
struct TextRun {
  Point at;               // reference point, read through the text alignment
  std::string_view text;  // bytes to draw (no prefix processing)
  int underline_at = -1;  // index of a byte drawn underlined (a mnemonic), -1 none
};

// What a canvas draws on: the screen (a window, an image) or a printer page.
enum class DeviceKind { Screen, Printer };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Set by whoever makes the canvas: a printer's canvas says Printer.
  DeviceKind Device() const { return device_; }
  void SetDevice(DeviceKind kind) { device_ = kind; }

  // requires: nothing. The font takes effect for every later measure and draw.
  virtual void SetFont(const Font& font) = 0;
  virtual const Font& GetFont() const = 0;
  // Metrics of the current font on this canvas's device; valid until the
  // next SetFont.
  virtual const FontMetrics& Metrics() = 0;
  // Device resolution (LOGPIXELSX / LOGPIXELSY).
  virtual int PixelsPerInchX() const = 0;
  virtual int PixelsPerInchY() const = 0;

  // Text drawing state, as the Windows device context keeps it.
  virtual void SetTextAlign(unsigned align) = 0;
  virtual unsigned GetTextAlign() const = 0;
  virtual void SetTextJustification(Justification j) = 0;
  virtual Justification GetTextJustification() const = 0;
  // Background behind text runs: `transparent` draws none.
  virtual void SetTextBackground(Color color, bool transparent) = 0;
  // Text colour; SetFont also sets it to the font's colour.
  virtual void SetTextColor(Color color) = 0;
  virtual Color GetTextColor() const = 0;

  // Clipping of every later drawing call; nullopt draws anywhere.
  virtual void SetClip(std::optional<Rect> clip) = 0;
  virtual std::optional<Rect> GetClip() const = 0;

  // Draws one run with the font, colours, alignment and justification in
  // force (TextOutA).
  virtual void DrawTextRun(const TextRun& run) = 0;

  // Lines and areas.
  virtual void SetPen(Color color, int width) = 0;
  virtual void MoveTo(Point p) = 0;
  virtual void LineTo(Point p) = 0;  // draws from the pen position, moves it
  virtual Point PenPos() const = 0;
  virtual void SetBrushColor(Color color) = 0;
  virtual Color GetBrushColor() const = 0;
  virtual void FillRect(const Rect& r) = 0;  // with the brush colour
  // A one-pixel frame just inside `r` in the brush colour (FrameRect); an
  // empty rectangle draws nothing.
  void FrameRect(const Rect& r);

  // Draws `bitmap` stretched into `dest`; with `transparent`, pixels of that
  // colour are left out (what lies below shows through). An empty bitmap or
  // rectangle draws nothing.
  virtual void DrawBitmap(const Bitmap& bitmap, const Rect& dest,
                          std::optional<Color> transparent = std::nullopt) = 0;

  // Conveniences over the virtual calls.
  void TextOut(int x, int y, std::string_view text) { DrawTextRun({{x, y}, text, -1}); }
  // Width of `text` at the font's advances (justification not included).
  int TextWidth(std::string_view text);
  // GetTextExtentPoint32: (TextWidth, tmHeight).
  Size TextExtent(std::string_view text);

 private:
  DeviceKind device_ = DeviceKind::Screen;
};

// Width of `text` at the advances of `m`.
int TextWidth(const FontMetrics& m, std::string_view text);

// The x offset, from the run's left edge, of each byte of `text` and, last,
// of the run's end, with the justification applied to its blanks. Both
// implementations place glyphs at these offsets.
std::vector<int> GlyphOffsets(const FontMetrics& m, std::string_view text, Justification j);

// The left edge and top of a run whose reference point is `at` under the
// text alignment `align`, given its drawn width.
Point RunTopLeft(const TextMetrics& tm, Point at, unsigned align, int width);

}  // namespace velor::ui
