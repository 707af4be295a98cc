#include "dblayer/dbui.h"

#include <cstdlib>

#include "foundation/exceptions.h"
#include "foundation/gui_bridge.h"
#include "ui/platform.h"

namespace velor::dblayer::detail {
namespace {

bool g_fatal_raise = false;

// Layout of the progress window: margins and element sizes in pixels.
constexpr int kMargin = 20;
constexpr int kWidth = 400;
constexpr int kLineHeight = 32;
constexpr int kGaugeHeight = 25;
constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 28;

ui::Rect BarBox() {
  int top = kMargin + kLineHeight + kMargin;
  return {kMargin, top, kWidth - kMargin, top + kGaugeHeight};
}

}  // namespace

void ErrorBox(const char* caption, std::string_view text) {
  foundation::detail::ShowErrorBox(caption, text);
}

void InfoBox(const char* caption, std::string_view text) {
  foundation::detail::ShowInfoBox(caption, text);
}

void SetFatalErrorRaise(bool on) {
  g_fatal_raise = on;
}

bool FatalErrorRaise() {
  return g_fatal_raise;
}

void FatalError(int exit_code, const std::string& text) {
  if (g_fatal_raise) throw foundation::Exception(text);
  foundation::detail::ShowErrorBox("Error", text);
  if (!ui::HasPlatform()) std::exit(exit_code);
  ui::PlatformServices& p = ui::Platform();
  p.Terminate();
  while (!p.Terminated()) p.ProcessMessages();
  p.ExitProcess(exit_code);
  std::exit(exit_code);  // a platform whose exit returns
}

Progress::Progress(std::string_view caption, std::string_view line, int min, int max,
                   bool with_cancel)
    : min_(min), max_(max), with_cancel_(with_cancel) {
  if (!ui::HasPlatform()) return;
  window_ = ui::Platform().CreateProgressWindow();
  window_->SetCaption(caption, true);
  int y = kMargin;
  window_->SetLine(0, {kMargin, y, kWidth - kMargin, y + kLineHeight}, line,
                   ui::TextAlignment::Left, true, false);
  y += kLineHeight + kMargin;
  window_->SetBar(ui::BarKind::Gauge, BarBox(), min, max, min);
  y += kGaugeHeight + kMargin;
  if (with_cancel) {
    int left = (kWidth - kButtonWidth) / 2;
    window_->SetCancelButton(true, {left, y, left + kButtonWidth, y + kButtonHeight},
                             ui::ButtonCaption(ui::IDCANCEL));
    y += kButtonHeight + kMargin;
    window_->on_close_request = [this] { cancelled_ = true; };
  } else {
    window_->SetCancelButton(false, {}, {});
  }
  window_->SetClientSize({kWidth, y});
  window_->Centre(false);
  window_->Show();
  window_->Repaint();
}

Progress::~Progress() {
  if (window_) window_->Hide();
}

void Progress::SetPosition(int position) {
  if (!window_) return;
  if (position < min_) position = min_;
  if (position > max_) position = max_;
  window_->SetBar(ui::BarKind::Gauge, BarBox(), min_, max_, position);
  ui::Platform().ProcessMessages();
}

bool Progress::Cancelled() {
  if (!window_) return false;
  ui::PlatformServices& p = ui::Platform();
  if (p.Terminated()) {
    cancelled_ = true;
  } else {
    p.ProcessMessages();
  }
  return cancelled_;
}

}  // namespace velor::dblayer::detail
