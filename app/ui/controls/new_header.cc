/*
 * Draws a row of header sections and turns left-button mouse events into either a press on a
 * section or the drag of a border. MouseDown sets captured_ and then sizing_ for a drag or
 * pressed_ for a press; MouseMove and MouseUp read these to know which gesture is running, so the
 * events must arrive in that order. Painting goes through SectionRects, which fits the sections to
 * the client, while the hit tests add up the stored widths.
 */
#include "ui/controls/new_header.h"

#include <algorithm>

#include "ui/controls/button_face.h"

namespace velor::navi {

void TNewHeader::Invalidate() {
  if (OnInvalidate) OnInvalidate();
}

void TNewHeader::SetSections(std::vector<THeaderSection> sections) {
  sections_ = std::move(sections);
  // Only an index past the new end is dropped; one still in range stays, even if it now names a
  // different section.
  if (active_ >= static_cast<int>(sections_.size())) active_ = -1;
  Invalidate();
}

int TNewHeader::SectionWidth(int index) const {
  return index >= 0 && index < static_cast<int>(sections_.size()) ? sections_[index].width : 0;
}

void TNewHeader::SetSectionWidth(int index, int width) {
  if (index < 0 || index >= static_cast<int>(sections_.size())) return;
  sections_[index].width = std::max(0, width);
  Invalidate();
}

void TNewHeader::SetClientSize(ui::Size size) {
  client_ = size;
  Invalidate();
}

void TNewHeader::SetFont(const ui::Font& font) {
  font_ = font;
  Invalidate();
}

void TNewHeader::SetAlignment(ui::TextAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Invalidate();
}

void TNewHeader::SetActiveSection(int value) {
  if (value == active_ || value < -1 || value >= static_cast<int>(sections_.size())) return;
  active_ = value;
  Invalidate();
}

void TNewHeader::SetSelectedStyle(ui::FontStyles s) {
  if (selected_style_ == s) return;
  selected_style_ = s;
  Invalidate();
}

void TNewHeader::SetUnSelectedStyle(ui::FontStyles s) {
  if (unselected_style_ == s) return;
  unselected_style_ = s;
  Invalidate();
}

void TNewHeader::SetSelectedBackground(bool on) {
  if (selected_background_ == on) return;
  selected_background_ = on;
  Invalidate();
}

std::vector<ui::Rect> TNewHeader::SectionRects() const {
  std::vector<ui::Rect> rects;
  const int w = client_.width;
  const int h = client_.height;
  if (sections_.empty()) {
    rects.push_back({0, 0, w, h});
    return rects;
  }
  int x = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    int right = x + sections_[i].width;
    // With a client width of 200 and widths 80, 119 and 50, the second section would end at 199,
    // one pixel short, so it is stretched to 200. The loop then stops and the third gets no
    // rectangle.
    if (i + 1 == sections_.size() || w - right < 2) right = w;
    rects.push_back({x, 0, right, h});
    if (right >= w) break;
    x = right;
  }
  return rects;
}

void TNewHeader::Paint(ui::Canvas& canvas) const {
  canvas.SetFont(font_);
  const std::vector<ui::Rect> rects = SectionRects();
  if (sections_.empty()) {
    DrawButtonFace(canvas, rects.front(), TButtonFaceStyle::bsWin31, false);
    return;
  }
  ui::Font f = font_;
  // There can be fewer rectangles than sections but never more, so the index is valid for both.
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const ui::Rect& s = rects[i];
    const bool active = static_cast<int>(i) == active_;
    const bool last = i + 1 == sections_.size() || s.right >= client_.width;
    // An inner face is widened by a pixel into the next section, which is painted after it; the
    // last face is narrowed by a pixel instead.
    const ui::Rect face{s.left, s.top, last ? s.right - 1 : s.right + 1, s.bottom};
    ui::Rect inner = DrawButtonFace(canvas, face, TButtonFaceStyle::bsWin31, active);
    inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    f.style = active ? selected_style_ : unselected_style_;
    canvas.SetFont(f);
    if (selected_background_) canvas.SetBrushColor(active ? ui::clScrollBar : ui::clBtnFace);
    canvas.FillRect(inner);
    const std::string& text = sections_[i].text;
    const int shift = active ? 1 : 0;
    const int tw = canvas.TextWidth(text);
    const int y = (client_.height - canvas.TextExtent("T").height) / 2 + shift;
    int x = s.left + 3;
    if (alignment_ == ui::TextAlignment::Right) x = s.right - tw - 3;
    // For a section from 0 to 100 and a text 40 wide, left alignment starts at 3, right at 57 and
    // centre at 28 (57 / 2 rounded down).
    if (alignment_ == ui::TextAlignment::Center) x = s.left + (s.Width() - tw - 3) / 2;
    canvas.SetTextBackground(canvas.GetBrushColor(), true);
    canvas.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
    // The text is clipped to its own section, so a long one does not run into its neighbour; the
    // caller's clip is put back afterwards.
    const std::optional<ui::Rect> saved = canvas.GetClip();
    canvas.SetClip(ui::Rect{s.left + 1, s.top + 1, s.right - 1, s.bottom - 1});
    canvas.TextOut(x + shift, y, text);
    canvas.SetClip(saved);
  }
}

int TNewHeader::SectionStart(int index) const {
  int s = 0;
  for (int i = 0; i < index; ++i) s += sections_[i].width;
  return s;
}

int TNewHeader::SectionAt(TMouseButton button, int x, int y, bool& hit) const {
  hit = false;
  if (button != TMouseButton::mbLeft || x < 0 || y < 0 || x >= client_.width ||
      y >= client_.height)
    return -1;
  int s = 0;
  const int n = static_cast<int>(sections_.size());
  for (int i = 0; i < n; ++i) {
    const int w = sections_[i].width;
    // With widths 80 and 120 in a client of 200, the first section takes x from 4 to 76 and the
    // last from 84 to 199. At 78 the result is active_ with hit false, so callers must test hit
    // and not just the index.
    const int end = i + 1 == n ? s + w : s + w - kBorderZone;
    if (s + kBorderZone < x && x < end) {
      hit = true;
      return i;
    }
    s += w;
  }
  return active_;
}

int TNewHeader::SizingSectionAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= client_.width || y >= client_.height) return -1;
  const int n = static_cast<int>(sections_.size());
  int right = 0;
  // The last section is left out, having no border to drag. A first width of 80 makes x from 77 to
  // 83 return 0; where two borders are close together the left one wins.
  for (int i = 0; i + 1 < n; ++i) {
    right += sections_[i].width;
    if (x >= right - kBorderZone && x <= right + kBorderZone) return i;
  }
  return -1;
}

void TNewHeader::MouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  // Set for any left press, even one that selects nothing; MouseUp clears it.
  captured_ = true;
  if (allow_resize_) {
    sizing_ = SizingSectionAt(x, y);
    // A press on a border ends here: BeforeChange is not asked and the active section stays.
    if (sizing_ >= 0) return;
  }
  bool hit = false;
  const int index = SectionAt(button, x, y, hit);
  if (!hit) return;
  // Kept so that MouseUp can go back to this section when the button is released elsewhere.
  remembered_ = active_;
  bool allow = true;
  if (BeforeChange) BeforeChange(index, allow);
  if (!allow) return;
  active_ = index;
  pressed_ = index;
  Invalidate();
}

void TNewHeader::MouseMove(int x, int y) {
  if (sizing_ >= 0 && captured_) {
    // The width is measured from the section's left edge: for a start of 80, x = 130 gives 50 and
    // x = 60 gives 0.
    const int width = std::max(0, x - SectionStart(sizing_));
    sections_[sizing_].width = width;
    Invalidate();
    if (OnSizing) OnSizing(sizing_, width);
    return;
  }
  if (OnMouseMove) {
    OnMouseMove(x, y);
    return;
  }
  OwnMouseMove(x, y);
}

void TNewHeader::OwnMouseMove(int x, int y) {
  if (pressed_ < 0 || !captured_) return;
  bool hit = false;
  const int under = SectionAt(TMouseButton::mbLeft, x, y, hit);
  // The held section pops up when the mouse leaves it and goes down again on return; the border
  // zones count as outside.
  const int active = hit && under == pressed_ ? pressed_ : -1;
  if (active != active_) {
    active_ = active;
    Invalidate();
  }
}

void TNewHeader::MouseUp(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  captured_ = false;
  if (sizing_ >= 0) {
    const int index = sizing_;
    // Reset before the callback, so a handler that asks Sizing finds the drag finished.
    sizing_ = -1;
    if (OnSized) OnSized(index, sections_[index].width);
    return;
  }
  if (pressed_ < 0) return;
  const int pressed = pressed_;
  pressed_ = -1;
  bool hit = false;
  const int under = SectionAt(button, x, y, hit);
  const bool on_pressed = hit && under == pressed;
  if (as_button_)
    active_ = -1;
  else if (!on_pressed)
    active_ = remembered_;
  remembered_ = -1;
  Invalidate();
  // Called last, with the press state already cleared, so an active section set by the handler is
  // not overwritten here.
  if (on_pressed && OnSectionClick) OnSectionClick(pressed);
}

}  // namespace velor::navi
