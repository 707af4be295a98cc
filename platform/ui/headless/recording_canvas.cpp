#include "ui/headless/recording_canvas.h"

#include "ui/headless/test_font.h"

namespace velor::ui::headless {

RecordingCanvas::RecordingCanvas(int dpi_x, int dpi_y)
    : dpi_x_(dpi_x), dpi_y_(dpi_y), text_color_(font_.color) {}

void RecordingCanvas::SetFont(const Font& font) {
  font_ = font;
  text_color_ = font.color;
  metrics_.reset();
}

const FontMetrics& RecordingCanvas::Metrics() {
  ++metrics_calls_;
  if (!metrics_) metrics_ = TestFontMetrics(font_, dpi_y_);
  return *metrics_;
}

void RecordingCanvas::SetResolution(int dpi_x, int dpi_y) {
  dpi_x_ = dpi_x;
  dpi_y_ = dpi_y;
  metrics_.reset();
}

void RecordingCanvas::SetTextBackground(Color color, bool transparent) {
  back_color_ = color;
  transparent_ = transparent;
}

void RecordingCanvas::SetPen(Color color, int width) {
  pen_color_ = color;
  pen_width_ = width;
}

DrawOp RecordingCanvas::Stamp(DrawOp::Kind kind) const {
  DrawOp op;
  op.kind = kind;
  op.font = font_;
  op.text_color = text_color_;
  op.back_color = back_color_;
  op.transparent = transparent_;
  op.align = align_;
  op.justification = justification_;
  op.clip = clip_;
  op.pen_color = pen_color_;
  op.pen_width = pen_width_;
  op.brush_color = brush_color_;
  return op;
}

void RecordingCanvas::DrawTextRun(const TextRun& run) {
  const FontMetrics& m =
      metrics_ ? *metrics_ : (metrics_ = TestFontMetrics(font_, dpi_y_), *metrics_);
  DrawOp op = Stamp(DrawOp::Kind::Text);
  op.at = run.at;
  op.text = std::string(run.text);
  op.underline_at = run.underline_at;
  const int width = GlyphOffsets(m, run.text, justification_).back();
  const Point top_left = RunTopLeft(m.tm, run.at, align_, width);
  op.box = {top_left.x, top_left.y, top_left.x + width, top_left.y + m.tm.height};
  ops_.push_back(std::move(op));
}

void RecordingCanvas::LineTo(Point p) {
  DrawOp op = Stamp(DrawOp::Kind::Line);
  op.at = pen_pos_;
  op.to = p;
  ops_.push_back(std::move(op));
  pen_pos_ = p;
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
