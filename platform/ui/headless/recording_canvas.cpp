/*
 * Turns each drawing call into a DrawOp appended to ops_. Stamp starts every entry with a copy of
 * the canvas state, and the drawing method then adds its own geometry. TakeOps hands the finished
 * list over and leaves the canvas ready for the next one.
 */
#include "ui/headless/recording_canvas.h"

#include "ui/headless/test_font.h"

namespace velor::ui::headless {

RecordingCanvas::RecordingCanvas(int dpi_x, int dpi_y) : StatefulCanvas(dpi_x, dpi_y, clWhite) {}

const FontMetrics& RecordingCanvas::Metrics() {
  // Counts every call, whether or not the metrics were already cached.
  ++metrics_calls_;
  return CachedMetrics();
}

FontMetrics RecordingCanvas::MeasureFont() {
  return TestFontMetrics(GetFont(), PixelsPerInchY());
}

// Fills the state fields for every kind, even those the kind has no use for; being copies, they
// don't follow later state changes.
DrawOp RecordingCanvas::Stamp(DrawOp::Kind kind) const {
  DrawOp op;
  op.kind = kind;
  op.font = GetFont();
  op.text_color = GetTextColor();
  op.back_color = TextBackground();
  op.transparent = TransparentText();
  op.align = GetTextAlign();
  op.justification = GetTextJustification();
  op.clip = GetClip();
  op.pen_color = PenColor();
  op.pen_width = PenWidth();
  op.brush_color = GetBrushColor();
  return op;
}

void RecordingCanvas::DrawTextRun(const TextRun& run) {
  // Measured without counting: only the callers' own Metrics() calls count.
  const RunPlacement placed = PlaceRun(run);
  const int height = CachedMetrics().tm.height;
  DrawOp op = Stamp(DrawOp::Kind::Text);
  op.at = run.at;
  op.text = std::string(run.text);
  op.underline_at = run.underline_at;
  // A run placed at (10, 20), 30 wide in a font 14 high, gets the box {10, 20, 40, 34}.
  op.box = {placed.top_left.x, placed.top_left.y, placed.top_left.x + placed.width,
            placed.top_left.y + height};
  ops_.push_back(std::move(op));
}

void RecordingCanvas::LineTo(Point p) {
  DrawOp op = Stamp(DrawOp::Kind::Line);
  // The start has to be read before MoveTo below moves the pen to p, where the next LineTo begins.
  op.at = PenPos();
  op.to = p;
  ops_.push_back(std::move(op));
  MoveTo(p);
}

void RecordingCanvas::DrawBitmap(const Bitmap& bitmap, const Rect& dest,
                                 std::optional<Color> transparent) {
  // Nothing is recorded for an empty picture or target, whereas FillRect records even an empty
  // area.
  if (bitmap.Empty() || dest.Empty()) return;
  DrawOp op = Stamp(DrawOp::Kind::Bitmap);
  op.box = dest;
  op.bitmap_size = bitmap.GetSize();
  op.transparent_color = transparent;
  ops_.push_back(std::move(op));
}

void RecordingCanvas::FillRect(const Rect& r) {
  DrawOp op = Stamp(DrawOp::Kind::Fill);
  op.box = r;
  ops_.push_back(std::move(op));
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> texts;
  for (const DrawOp& op : ops_)
    if (op.kind == DrawOp::Kind::Text) texts.push_back(op.text);
  return texts;
}

std::vector<DrawOp> RecordingCanvas::TakeOps() {
  std::vector<DrawOp> taken;
  taken.swap(ops_);
  return taken;
}

}  // namespace velor::ui::headless
