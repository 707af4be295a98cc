// The headless progress host: keeps what its owner tells it and reports
// close requests that the test makes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/progress.h"

namespace velor::ui::headless {

class Headless;

// A progress host that keeps what it was told; tests read it and press its
// Cancel button or Esc with RequestClose.
class HeadlessProgress : public ProgressWindow {
 public:
  struct LineState {
    Rect box;
    std::string text;
    TextAlignment align = TextAlignment::Left;
    bool visible = false;
    bool accel = true;
  };
  struct BarState {
    BarKind kind = BarKind::None;
    Rect box;
    int min = 0, max = 100, position = 0;
  };
  struct CancelState {
    bool present = false;
    Rect box;
    std::string caption;
  };

  explicit HeadlessProgress(Headless& owner);
  ~HeadlessProgress() override;

  void SetCaption(std::string_view caption, bool caption_bar) override;
  void SetFont(const Font& font) override { font_ = font; }
  void SetClientSize(Size size) override { client_ = size; }
  Size ClientSize() const override { return client_; }
  bool SetIcon(std::string_view name, bool system) override;
  Size IconSize() const override { return icon_size_; }
  void SetIconPosition(Point at) override { icon_at_ = at; }
  void SetLine(int line, const Rect& box, std::string_view text, TextAlignment align, bool visible,
               bool accel) override;
  void SetBar(BarKind kind, const Rect& box, int min, int max, int position) override;
  void SetCancelButton(bool present, const Rect& box, std::string_view caption) override;
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  bool Visible() const override { return visible_; }
  void Centre(bool horizontally_only) override;
  void Repaint() override { ++repaints_; }

  // Runs the owner's bar painter on `canvas`; false without one.
  bool PaintBar(Canvas& canvas) const {
    if (!bar_painter_) return false;
    bar_painter_(canvas);
    return true;
  }

  // Cancel clicked, Esc pressed or the window's close box: asks the owner.
  void RequestClose();

  const std::string& Caption() const { return caption_; }
  bool CaptionBar() const { return caption_bar_; }
  const Font& LineFont() const { return font_; }
  const std::string& IconName() const { return icon_name_; }
  Point IconPosition() const { return icon_at_; }
  const LineState& Line(int line) const { return lines_.at(line); }
  const BarState& Bar() const { return bar_; }
  const CancelState& CancelButton() const { return cancel_; }
  int Repaints() const { return repaints_; }
  int Centrings() const { return centrings_; }

 private:
  Headless& owner_;
  std::string caption_;
  bool caption_bar_ = true;
  Font font_;
  Size client_;
  std::string icon_name_;
  Size icon_size_;
  Point icon_at_;
  std::vector<LineState> lines_ = std::vector<LineState>(4);
  BarState bar_;
  CancelState cancel_;
  bool visible_ = false;
  int repaints_ = 0;
  int centrings_ = 0;
};

}  // namespace velor::ui::headless
