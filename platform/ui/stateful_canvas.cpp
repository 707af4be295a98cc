/*
 * Keeps the drawing state and measures the font lazily: a new font or resolution drops the cached
 * metrics, and the next CachedMetrics call measures again through MeasureFont. PlaceRun combines
 * those metrics with the justification and alignment to position a run.
 */
#include "ui/stateful_canvas.h"

namespace velor::ui {

// Reading font_.color here relies on font_ being declared before text_color_.
StatefulCanvas::StatefulCanvas(int dpi_x, int dpi_y, Color back_color)
    : dpi_x_(dpi_x), dpi_y_(dpi_y), text_color_(font_.color), back_color_(back_color) {}

void StatefulCanvas::SetFont(const Font& font) {
  font_ = font;
  text_color_ = font.color;
  metrics_.reset();
}

const FontMetrics& StatefulCanvas::CachedMetrics() {
  if (!metrics_) metrics_ = MeasureFont();
  return *metrics_;
}

void StatefulCanvas::SetResolution(int dpi_x, int dpi_y) {
  dpi_x_ = dpi_x;
  dpi_y_ = dpi_y;
  metrics_.reset();
}

void StatefulCanvas::SetTextBackground(Color color, bool transparent) {
  back_color_ = color;
  transparent_ = transparent;
}

void StatefulCanvas::SetPen(Color color, int width) {
  pen_color_ = color;
  pen_width_ = width;
}

StatefulCanvas::RunPlacement StatefulCanvas::PlaceRun(const TextRun& run) {
  const FontMetrics& m = CachedMetrics();
  RunPlacement placed;
  placed.offsets = GlyphOffsets(m, run.text, justification_);
  // The last offset is the run's end, hence its width.
  placed.width = placed.offsets.back();
  placed.top_left = RunTopLeft(m.tm, run.at, align_, placed.width);
  return placed;
}

}  // namespace velor::ui
