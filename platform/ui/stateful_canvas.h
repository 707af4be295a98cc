// The drawing state a Windows device context keeps (font, text alignment and
// justification, text colours, clip, pen and brush), the device resolution and
// the metrics of the font on it, kept once for every canvas implementation.
// An implementation adds how a font is measured and how runs, lines and areas
// are drawn.
#pragma once

#include <optional>
#include <vector>

#include "ui/canvas.h"

namespace velor::ui {

class StatefulCanvas : public Canvas {
 public:
  // Also sets the text colour to the font's colour and drops the metrics.
  void SetFont(const Font& font) override;
  const Font& GetFont() const override { return font_; }
  // Measured once per font and resolution (MeasureFont).
  const FontMetrics& Metrics() override { return CachedMetrics(); }
  int PixelsPerInchX() const override { return dpi_x_; }
  int PixelsPerInchY() const override { return dpi_y_; }

  void SetTextAlign(unsigned align) override { align_ = align; }
  unsigned GetTextAlign() const override { return align_; }
  void SetTextJustification(Justification j) override { justification_ = j; }
  Justification GetTextJustification() const override { return justification_; }
  void SetTextBackground(Color color, bool transparent) override;
  void SetTextColor(Color color) override { text_color_ = color; }
  Color GetTextColor() const override { return text_color_; }

  void SetClip(std::optional<Rect> clip) override { clip_ = clip; }
  std::optional<Rect> GetClip() const override { return clip_; }

  // The width is kept as given; an implementation draws at least 1 pixel.
  void SetPen(Color color, int width) override;
  void MoveTo(Point p) override { pen_pos_ = p; }
  Point PenPos() const override { return pen_pos_; }
  void SetBrushColor(Color color) override { brush_color_ = color; }
  Color GetBrushColor() const override { return brush_color_; }

 protected:
  // The font is the default Font, the text colour its colour; `back_color` is
  // the text background until SetTextBackground.
  StatefulCanvas(int dpi_x, int dpi_y, Color back_color);

  // The metrics of the current font at the current resolution, measuring
  // only when the font or the resolution changed since the last call.
  const FontMetrics& CachedMetrics();
  // Realises the current font on the device and measures it.
  virtual FontMetrics MeasureFont() = 0;
  // Changes the resolution; the metrics are measured again on next use.
  void SetResolution(int dpi_x, int dpi_y);

  // Where a run goes under the alignment and justification in force: the
  // x offset of each byte and of the end (GlyphOffsets), the drawn width and
  // the run's top-left corner.
  struct RunPlacement {
    std::vector<int> offsets;
    int width = 0;
    Point top_left;
  };
  RunPlacement PlaceRun(const TextRun& run);

  Color TextBackground() const { return back_color_; }
  bool TransparentText() const { return transparent_; }
  Color PenColor() const { return pen_color_; }
  int PenWidth() const { return pen_width_; }

 private:
  int dpi_x_;
  int dpi_y_;
  Font font_;
  std::optional<FontMetrics> metrics_;  // of font_ at the resolution
  unsigned align_ = TA_LEFT | TA_TOP;
  Justification justification_;
  Color text_color_;
  Color back_color_;
  bool transparent_ = false;
  std::optional<Rect> clip_;
  Color pen_color_ = clBlack;
  int pen_width_ = 1;
  Point pen_pos_;
  Color brush_color_ = clWhite;
};

}  // namespace velor::ui
