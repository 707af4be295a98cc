// A canvas on a QPainter (a widget, an image, a printer page), or a
// measuring-only canvas on a paint device. Glyphs are drawn one by one at the
// font's integer advances, so a measured width is the drawn width.
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>

#include "ui/stateful_canvas.h"

namespace velor::ui::qt {

// The layer's metrics of `font` realised on `device` at `dpi`.
FontMetrics QtFontMetrics(const QFont& font, QPaintDevice* device);

// Runs `paint`; then, in every font it measured or drew with, the characters
// texts are mostly written in (printable ASCII, the letters and signs of
// Spanish) are measured and shaped: a window that shows one of them for the
// first time later does not pay for it then. UI thread.
void PrepareFontsOf(const std::function<void()>& paint);

class QtCanvas : public StatefulCanvas {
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
  void SetClip(std::optional<Rect> clip) override;

  void DrawTextRun(const TextRun& run) override;
  void LineTo(Point p) override;
  void FillRect(const Rect& r) override;
  void DrawBitmap(const Bitmap& bitmap, const Rect& dest,
                  std::optional<Color> transparent = std::nullopt) override;

  // The Qt font in force (for widgets that draw with it).
  const QFont& CurrentQFont() const { return qfont_; }

 private:
  FontMetrics MeasureFont() override;
  // Takes the resolution of the painter's device, when there is one.
  void AdoptDeviceResolution();
  void ApplyClip();

  QPainter* painter_ = nullptr;
  QFont qfont_;
};

}  // namespace velor::ui::qt
