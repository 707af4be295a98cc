/*
 * Holds a caption with its look and bounds, measures it to size the label, paints it, and moves
 * the focus for its accelerator key. A change of the caption arrives through its OnChange handler,
 * which invalidates and then calls AdjustSize; that measures on the platform's screen canvas and
 * ends in SetBounds. Changes are reported to the owner through OnInvalidate, and flashing is a
 * timer that toggles the visible state.
 */
#include "foundation/labelstr.h"

#include <climits>
#include <cstring>

#include "ui/draw_text.h"
#include "ui/platform.h"

namespace velor::foundation {

namespace {

// Windows-1252 case fold for accelerator keys: ASCII and Latin-1 letters.
unsigned char Fold(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 0x20);
  // Lower-case accented letters lie 0x20 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is the
  // division sign and has no capital.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 0x20);
  return b;
}

}  // namespace

TCustomLabelStr::TCustomLabelStr() {
  caption_.OnChange = [this](TString&) { TextChanged(); };
}

TCustomLabelStr::~TCustomLabelStr() {
  // The handler holds this object's pointer, so it is removed before the members are destroyed.
  caption_.OnChange = nullptr;
}

void TCustomLabelStr::SetCaption(const char* text) {
  // A lone "&" is a prefix with no letter after it, so it counts as no caption while accelerators
  // are shown.
  if (!text || (show_accel_char_ && std::strcmp(text, "&") == 0))
    caption_.Clear();
  else
    caption_.SetText(text);
  AdjustSize();
}

void TCustomLabelStr::TextChanged() {
  Invalidate();
  AdjustSize();
}

void TCustomLabelStr::SetFlashing(bool on) {
  if (on == Flashing()) return;
  if (on) {
    timer_ = ui::Platform().CreateTimer([this] { SetVisible(!visible_); });
    timer_->SetInterval(interval_);
    timer_->SetEnabled(true);
  } else {
    timer_.reset();
    // The timer may have stopped in its hidden phase; with the timer gone first, no later tick can
    // hide the label again.
    SetVisible(true);
  }
  Invalidate();
}

void TCustomLabelStr::SetInterval(int ms) {
  // A negative interval loses its sign, so -250 becomes 250. INT_MIN has no positive counterpart
  // in an int and is replaced by INT_MAX.
  interval_ = ms == INT_MIN ? INT_MAX : (ms < 0 ? -ms : ms);
  if (timer_) timer_->SetInterval(interval_);
}

void TCustomLabelStr::SetAlignment(ui::TextAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Invalidate();
}

void TCustomLabelStr::SetAutoSize(bool on) {
  if (auto_size_ == on) return;
  auto_size_ = on;
  AdjustSize();
}

void TCustomLabelStr::SetWordWrap(bool on) {
  if (word_wrap_ == on) return;
  word_wrap_ = on;
  AdjustSize();
}

void TCustomLabelStr::SetShowAccelChar(bool on) {
  if (show_accel_char_ == on) return;
  show_accel_char_ = on;
  Invalidate();
}

void TCustomLabelStr::SetTransparent(bool on) {
  if (transparent_ == on) return;
  transparent_ = on;
  Invalidate();
}

void TCustomLabelStr::Notification(const TFocusTarget* removed) {
  // Drops the pointer to a control that is going away, because DialogChar would otherwise call
  // through it.
  if (removed && removed == focus_control_) focus_control_ = nullptr;
}

void TCustomLabelStr::SetFont(const ui::Font& font) {
  font_ = font;
  Invalidate();
  AdjustSize();
  if (OnParentFontChanged) OnParentFontChanged();
}

void TCustomLabelStr::SetColor(ui::Color color) {
  if (color_ == color) return;
  color_ = color;
  Invalidate();
}

void TCustomLabelStr::SetBounds(const ui::Rect& bounds) {
  if (bounds_ == bounds) return;
  bounds_ = bounds;
  Invalidate();
}

void TCustomLabelStr::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  Invalidate();
}

unsigned TCustomLabelStr::TextFormat() const {
  // Painting breaks lines at words whatever word_wrap_ says; that flag only affects the measuring
  // in AdjustSize.
  unsigned format = ui::DT_EXPANDTABS | ui::DT_WORDBREAK;
  if (alignment_ == ui::TextAlignment::Right) format |= ui::DT_RIGHT;
  if (alignment_ == ui::TextAlignment::Center) format |= ui::DT_CENTER;
  if (!show_accel_char_) format |= ui::DT_NOPREFIX;
  return format;
}

void TCustomLabelStr::Paint(ui::Canvas& canvas) const {
  if (!transparent_) {
    canvas.SetBrushColor(color_);
    canvas.FillRect(bounds_);
  }
  if (caption_.Length() == 0) return;
  canvas.SetFont(font_);
  canvas.SetTextBackground(color_, true);
  ui::Rect box = bounds_;
  ui::DrawText(canvas, caption_.View(), box, TextFormat());
}

bool TCustomLabelStr::DialogChar(char key) {
  if (caption_.Length() == 0 || !focus_control_ || !enabled_ || !show_accel_char_) return false;
  const std::string_view text = caption_.View();
  const std::size_t amp = text.find('&');
  // An "&" at the very end has no key after it.
  if (amp == std::string_view::npos || amp + 1 >= text.size()) return false;
  if (Fold(text[amp + 1]) != Fold(key)) return false;
  if (focus_control_->CanFocus()) focus_control_->SetFocus();
  // The key counts as handled even when the control cannot take the focus.
  return true;
}

void TCustomLabelStr::Invalidate() {
  ++invalidations_;
  if (OnInvalidate) OnInvalidate();
}

void TCustomLabelStr::AdjustSize() {
  // An empty caption keeps the present bounds, and without a platform there is no canvas to
  // measure on.
  if (!auto_size_ || caption_.Length() == 0 || !ui::HasPlatform()) return;
  ui::Canvas& screen = ui::Platform().ScreenCanvas();
  // The screen canvas is shared, so its font is put back after measuring.
  const ui::Font saved = screen.GetFont();
  screen.SetFont(font_);
  unsigned format = ui::DT_CALCRECT | ui::DT_EXPANDTABS;
  if (word_wrap_) format |= ui::DT_WORDBREAK;
  if (!show_accel_char_) format |= ui::DT_NOPREFIX;
  const ui::TextLayout layout = ui::LayoutText(screen.Metrics(), caption_.View(),
                                               {0, 0, bounds_.Width(), bounds_.Height()}, format);
  screen.SetFont(saved);
  const int width = layout.calc_rect.Width();
  const int height = layout.calc_rect.Height();
  int left = bounds_.left;
  // Keeps the right edge in place: a label at 10, 100 wide, with a text of 60 moves to 50 and
  // still ends at 110.
  if (alignment_ == ui::TextAlignment::Right) left += bounds_.Width() - width;
  SetBounds({left, bounds_.top, left + width, bounds_.top + height});
}

}  // namespace velor::foundation
