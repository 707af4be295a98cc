// A canvas on a QPainter (a widget, an image, a printer page), or a
// measuring-only canvas on a paint device. Glyphs are drawn one by one at the
// font's integer advances, so a measured width is the drawn width.
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <memory>
#include <optional>

#include "ui/canvas.h"

namespace velor::ui::qt {

// The layer's metrics of `font` realised on `device` at `dpi`.
FontMetrics QtFontMetrics(const QFont& font, QPaintDevice* device);

class QtCanvas : public Canvas {
 public:
  // Draws with `painter` (not owned; its device gives the resolution).
  explicit QtCanvas(QPainter* painter);
  // Measures only: nothing is drawn; `dpi` is the device resolution.
  explicit QtCanvas(int dpi);
  ~QtCanvas() override;

  // Points the canvas at another painter (nullptr: measuring only) keeping
  // its drawing state; the printer uses it page by page.
  void SetPainter(QPainter* painter);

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

  void SetClip(std::optional<Rect> clip) override;
  std::optional<Rect> GetClip() const override { return clip_; }

  void DrawTextRun(const TextRun& run) override;

  void SetPen(Color color, int width) override;
  void MoveTo(Point p) override { pen_pos_ = p; }
  void LineTo(Point p) override;
  Point PenPos() const override { return pen_pos_; }
  void SetBrushColor(Color color) override { brush_ = color; }
  Color GetBrushColor() const override { return brush_; }
  void FillRect(const Rect& r) override;

  // The Qt font in force (for widgets that draw with it).
  const QFont& CurrentQFont() const { return qfont_; }

 private:
  void ApplyClip();

  QPainter* painter_ = nullptr;
  int dpi_x_ = 96;
  int dpi_y_ = 96;
  Font font_;
  QFont qfont_;
  std::optional<FontMetrics> metrics_;
  unsigned align_ = TA_LEFT | TA_TOP;
  Justification justification_;
  Color background_ = clWindow;
  bool transparent_ = false;
  Color text_color_ = clWindowText;
  std::optional<Rect> clip_;
  Color pen_color_ = clBlack;
  int pen_width_ = 1;
  Point pen_pos_;
  Color brush_ = clWhite;
};

}  // namespace velor::ui::qt
