// The host window of a progress display: a non-blocking, application-modal
// window whose elements the owner lays out (text lines, an optional icon, a
// bar and a Cancel button). The owner keeps all logic; the host only shows
// what it is told and reports close requests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace velor::ui {

enum class TextAlignment { Left, Right, Center };
enum class BarKind { None = 0, Gauge = 1, ProgressBar = 2 };

class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;

  virtual void SetCaption(std::string_view caption, bool caption_bar) = 0;
  virtual void SetFont(const Font& font) = 0;  // font of the text lines
  virtual void SetClientSize(Size size) = 0;
  virtual Size ClientSize() const = 0;

  // Loads an icon by name (`system`: one of the system's predefined icons);
  // false, and no icon, when it cannot be loaded. An empty name removes it.
  virtual bool SetIcon(std::string_view name, bool system) = 0;
  virtual Size IconSize() const = 0;  // (0, 0) without icon
  virtual void SetIconPosition(Point at) = 0;

  // Text line `line` (0..3), drawn word-wrapped with tab expansion in `box`;
  // an invisible line is not drawn. `accel`: "&" marks a mnemonic.
  virtual void SetLine(int line, const Rect& box, std::string_view text, TextAlignment align,
                       bool visible, bool accel) = 0;

  // The bar: kind None hides it.
  virtual void SetBar(BarKind kind, const Rect& box, int min, int max, int position) = 0;
  // A gauge bar (kind Gauge) painted by the owner on the window's canvas, in
  // window coordinates, instead of the host's own bar; nullptr puts the
  // host's bar back. The platform progress bar (kind ProgressBar) is always
  // the host's.
  virtual void SetBarPainter(std::function<void(Canvas&)> painter) {
    bar_painter_ = std::move(painter);
  }
  // The Cancel button; `present` false hides it.
  virtual void SetCancelButton(bool present, const Rect& box, std::string_view caption) = 0;

  // Shows without waiting (the window is application-modal: other windows
  // are disabled while it shows, and reactivated when it hides).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Centres the window on the screen; `horizontally_only` keeps its top.
  virtual void Centre(bool horizontally_only) = 0;
  // Repaints now.
  virtual void Repaint() = 0;

  // Called for Cancel, Esc and the system close; the window never closes by
  // itself, the owner decides (Hide).
  std::function<void()> on_close_request;

 protected:
  std::function<void(Canvas&)> bar_painter_;
};

}  // namespace velor::ui
