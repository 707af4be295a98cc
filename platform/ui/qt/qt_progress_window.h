// The progress host as a Qt window: application-modal without blocking; its
// text lines are drawn with the layer's DrawText on a QtCanvas so they wrap
// exactly where the owner measured them; a QProgressBar and a QPushButton.
#pragma once

#include <memory>

#include "ui/progress.h"

namespace velor::ui::qt {

class ProgressWidget;

class QtProgressWindow : public ProgressWindow {
 public:
  QtProgressWindow();
  ~QtProgressWindow() override;

  void SetCaption(std::string_view caption, bool caption_bar) override;
  void SetFont(const Font& font) override;
  void SetClientSize(Size size) override;
  Size ClientSize() const override;
  bool SetIcon(std::string_view name, bool system) override;
  Size IconSize() const override;
  void SetIconPosition(Point at) override;
  void SetLine(int line, const Rect& box, std::string_view text, TextAlignment align, bool visible,
               bool accel) override;
  void SetBar(BarKind kind, const Rect& box, int min, int max, int position) override;
  void SetBarPainter(std::function<void(Canvas&)> painter) override;
  void SetCancelButton(bool present, const Rect& box, std::string_view caption) override;
  void Show() override;
  void Hide() override;
  bool Visible() const override;
  void Centre(bool horizontally_only) override;
  void Repaint() override;

  // The window itself (a QWidget*), for tests that grab or key it.
  void* Widget() const;

 private:
  std::unique_ptr<ProgressWidget> widget_;
};

}  // namespace velor::ui::qt
