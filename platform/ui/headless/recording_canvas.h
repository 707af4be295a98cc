// A canvas that measures with the test font and records every drawing call
// in a display list, with the state in force at that moment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/stateful_canvas.h"

namespace velor::ui::headless {

struct DrawOp {
  enum class Kind { Text, Line, Fill, Bitmap };
  Kind kind = Kind::Text;
  // Text: the reference point passed to TextOut. Line: the start.
  Point at;
  // Line: the end.
  Point to;
  // Text: the run's box (placed by the alignment; width with the
  // justification; tmHeight high). Fill: the area. Bitmap: the target.
  Rect box;
  std::string text;       // Text: the bytes drawn
  int underline_at = -1;  // Text: underlined byte, -1 none
  Font font;              // Text: the canvas font
  Color text_color = clBlack;
  Color back_color = clWhite;
  bool transparent = false;
  unsigned align = 0;
  Justification justification;
  std::optional<Rect> clip;
  Color pen_color = clBlack;    // Line
  int pen_width = 1;            // Line
  Color brush_color = clWhite;  // Fill
  Size bitmap_size;                        // Bitmap: the picture's size
  std::optional<Color> transparent_color;  // Bitmap: the colour left out
};

class RecordingCanvas : public StatefulCanvas {
 public:
  explicit RecordingCanvas(int dpi_x = 96, int dpi_y = 96);

  // Counts the call (MetricsCalls).
  const FontMetrics& Metrics() override;

  void DrawTextRun(const TextRun& run) override;
  void LineTo(Point p) override;
  void FillRect(const Rect& r) override;
  void DrawBitmap(const Bitmap& bitmap, const Rect& dest,
                  std::optional<Color> transparent = std::nullopt) override;

  // Changes the resolution (a printer canvas takes its printer's).
  using StatefulCanvas::SetResolution;

  // The display list so far, oldest first.
  const std::vector<DrawOp>& Ops() const { return ops_; }
  // Only the text runs' bytes, in order (a convenience for assertions).
  std::vector<std::string> Texts() const;
  // Empties the display list; state is kept.
  std::vector<DrawOp> TakeOps();
  // Number of Metrics() calls so far (for call-count checks).
  int MetricsCalls() const { return metrics_calls_; }

 private:
  FontMetrics MeasureFont() override;
  DrawOp Stamp(DrawOp::Kind kind) const;

  int metrics_calls_ = 0;
  std::vector<DrawOp> ops_;
};

}  // namespace velor::ui::headless
