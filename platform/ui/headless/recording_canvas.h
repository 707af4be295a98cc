// A canvas that measures with the test font and records every drawing call
// in a display list, with the state in force at that moment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"

namespace velor::ui::headless {

struct DrawOp {
  enum class Kind { Text, Line, Fill };
  Kind kind = Kind::Text;
  // Text: the reference point passed to TextOut. Line: the start.
  Point at;
  // Line: the end.
  Point to;
  // Text: the run's box (placed by the alignment; width with the
  // justification; tmHeight high). Fill: the area.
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
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(int dpi_x = 96, int dpi_y = 96);

  void SetFont(const Font& font) override;
  const Font& GetFont() const override { return font_; }
  const FontMetrics& Metrics() override;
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

  void DrawTextRun(const TextRun& run) override;

  void SetPen(Color color, int width) override;
  void MoveTo(Point p) override { pen_pos_ = p; }
  void LineTo(Point p) override;
  Point PenPos() const override { return pen_pos_; }
  void SetBrushColor(Color color) override { brush_color_ = color; }
  Color GetBrushColor() const override { return brush_color_; }
  void FillRect(const Rect& r) override;

  // Changes the resolution (a printer canvas takes its printer's).
  void SetResolution(int dpi_x, int dpi_y);

  // The display list so far, oldest first.
  const std::vector<DrawOp>& Ops() const { return ops_; }
  // Only the text runs' bytes, in order (a convenience for assertions).
  std::vector<std::string> Texts() const;
  // Empties the display list; state is kept.
  std::vector<DrawOp> TakeOps();
  // Number of Metrics() calls so far (for call-count checks).
  int MetricsCalls() const { return metrics_calls_; }

 private:
  DrawOp Stamp(DrawOp::Kind kind) const;

  int dpi_x_;
  int dpi_y_;
  Font font_;
  std::optional<FontMetrics> metrics_;  // of font_ at dpi_y_
  int metrics_calls_ = 0;
  unsigned align_ = TA_LEFT | TA_TOP;
  Justification justification_;
  Color text_color_;
  Color back_color_ = clWhite;
  bool transparent_ = false;
  std::optional<Rect> clip_;
  Color pen_color_ = clBlack;
  int pen_width_ = 1;
  Point pen_pos_;
  Color brush_color_ = clWhite;
  std::vector<DrawOp> ops_;
};

}  // namespace velor::ui::headless
