// TNewHeader: the column header over the page views and the country list.
// Its sections act as tabs (the active one drawn pressed) or, with
// AsButton, as push buttons pressed only while held; with AllowResize a
// section's right border can be dragged. A model: the host gives it mouse
// events in client coordinates and a canvas to paint on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/objpage/objpage_input.h"  // TMouseButton
#include "ui/progress.h"

namespace velor::navi {

struct THeaderSection {
  std::string text;
  int width = 0;
};

class TNewHeader {
 public:
  // Pixels either side of a border where a press selects nothing (and, with
  // AllowResize, drags the border).
  static constexpr int kBorderZone = 3;

  std::vector<THeaderSection>& Sections() { return sections_; }
  const std::vector<THeaderSection>& Sections() const { return sections_; }
  void SetSections(std::vector<THeaderSection> sections);
  int SectionWidth(int index) const;
  void SetSectionWidth(int index, int width);

  ui::Size ClientSize() const { return client_; }
  void SetClientSize(ui::Size size);
  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& font);

  ui::TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(ui::TextAlignment alignment);
  int ActiveSection() const { return active_; }
  // Ignores the same value, values below -1 or not below the section count;
  // otherwise stores it and repaints at once.
  void SetActiveSection(int value);
  ui::FontStyles SelectedStyle() const { return selected_style_; }
  void SetSelectedStyle(ui::FontStyles s);
  ui::FontStyles UnSelectedStyle() const { return unselected_style_; }
  void SetUnSelectedStyle(ui::FontStyles s);
  bool SelectedBackground() const { return selected_background_; }
  void SetSelectedBackground(bool on);
  bool AsButton() const { return as_button_; }
  void SetAsButton(bool on) { as_button_ = on; }
  bool AllowResize() const { return allow_resize_; }
  void SetAllowResize(bool on) { allow_resize_ = on; }

  // The sections' rectangles as painted: each from the previous one's right
  // edge; a section's right edge becomes the client's when it is the last
  // or would end less than 2 pixels before that edge or beyond it; the
  // sections after that are not painted. No section: one rectangle over the
  // whole width.
  std::vector<ui::Rect> SectionRects() const;
  void Paint(ui::Canvas& canvas) const;

  // The section under (x, y) for a press of `button`: -1 for any button but
  // the left one or a point outside the client; else the first section with
  // S + 3 < x < S + width - 3 (the last: S + 3 < x < S + width), `hit` true;
  // else ActiveSection with `hit` false.
  int SectionAt(TMouseButton button, int x, int y, bool& hit) const;
  // The section whose right border lies within 3 pixels of x (never the
  // last), -1 none: where a press drags with AllowResize.
  int SizingSectionAt(int x, int y) const;

  void MouseDown(TMouseButton button, int x, int y);
  // Moves go to the form's OnMouseMove when it has one, else to the
  // header's own handling; a border drag follows the mouse either way.
  void MouseMove(int x, int y);
  void MouseUp(TMouseButton button, int x, int y);
  bool Captured() const { return captured_; }
  int Pressed() const { return pressed_; }
  int Sizing() const { return sizing_; }

  std::function<void(int index)> OnSectionClick;
  std::function<void(int index, bool& allow_change)> BeforeChange;
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void(int index, int width)> OnSizing;
  std::function<void(int index, int width)> OnSized;
  std::function<void()> OnInvalidate;

 private:
  void Invalidate();
  void OwnMouseMove(int x, int y);
  int SectionStart(int index) const;

  std::vector<THeaderSection> sections_;
  ui::Size client_{200, 17};
  ui::Font font_;
  ui::TextAlignment alignment_ = ui::TextAlignment::Left;
  int active_ = -1;
  ui::FontStyles selected_style_ = 0;
  ui::FontStyles unselected_style_ = 0;
  bool selected_background_ = false;
  bool as_button_ = false;
  bool allow_resize_ = false;
  int pressed_ = -1;
  int remembered_ = -1;
  bool captured_ = false;
  int sizing_ = -1;
};

}  // namespace velor::navi
