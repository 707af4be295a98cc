/*
 * Computes the layout of a progress window, keeps its state and pushes both to a host window that
 * displays them. A change of text, rows, icon or width goes through Refit, which picks the client
 * width, and then Arrange, which measures lines at that width, places everything and pushes it.
 * Bar changes skip the layout and go straight to the host. Arrange, SetPosition and Cancelled
 * process pending messages, so a close request can be handled in the middle of a caller's work
 * loop.
 */
#include "foundation/progress.h"

#include <algorithm>
#include <cstring>

#include "foundation/msgdlg.h"
#include "foundation/strtable.h"
#include "foundation/textwidth.h"
#include "ui/draw_text.h"
#include "ui/platform.h"

namespace velor::foundation {

namespace {

constexpr int kMargin = 20;        // left, right and top
constexpr int kBottomMargin = 14;  // below the last element
constexpr int kIconLeft = 15;
constexpr int kIconGap = 15;
constexpr int kGap = 30;           // between elements
constexpr int kBarButtonGap = 20;  // between a bar and the button
constexpr int kGaugeHeight = 25;
constexpr int kProgressBarHeight = 15;
constexpr int kCancelCaption = 5035;
constexpr int kIconFailed = 5083;
constexpr int kSystemIconFailed = 5084;

int IconAreaOf(int icon_width) {
  return icon_width > 0 ? icon_width + kIconGap : 0;
}

}  // namespace

// Text never narrows the window. With client 640, icon 32 and screen 1920, the area starts at 640
// - 47 = 593 and the limit is 768. A text 700 wide needs 740, giving 787 in all; one 900 wide is
// held to 768, giving 815.
int FitProgressWidth(int client_width, int icon_width, int fixed_width,
                     const std::vector<int>& text_widths, int screen_width) {
  const int icon_area = IconAreaOf(icon_width);
  if (fixed_width > 0) return icon_area + fixed_width;
  int area = client_width - icon_area;
  const int limit = screen_width * 2 / 5;
  for (int w : text_widths)
    if (w + 2 * kMargin > area) area = std::max(area, std::min(w + 2 * kMargin, limit));
  return area + icon_area;
}

// Works in two passes: the first collects the visible elements and their total height, which the
// icon case needs before it can choose a starting y, and the second assigns the boxes from top to
// bottom.
ProgressArrangement ArrangeProgress(const ProgressArrangeInput& in) {
  struct Element {
    int height;
    int line;  // 0..3, or -1 bar, -2 button
  };
  std::vector<Element> elements;
  for (int i = 0; i < 4; ++i)
    if (in.line_heights[i] > 0) elements.push_back({in.line_heights[i], i});
  if (in.bar != ui::BarKind::None)
    elements.push_back({in.bar == ui::BarKind::Gauge ? kGaugeHeight : kProgressBarHeight, -1});
  if (in.cancel) elements.push_back({ui::kDialogButtonHeight, -2});

  auto gap = [&](std::size_t i) {  // gap before element i > 0
    return elements[i].line == -2 && elements[i - 1].line == -1 ? kBarButtonGap : kGap;
  };
  // Two lines of 16, a gauge and a 28-high button give 16 + 30 + 16 + 30 + 25 + 20 + 28 = 165;
  // without an icon the client is then 20 + 165 + 14 = 199 high.
  int total = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) total += (i ? gap(i) : 0) + elements[i].height;

  ProgressArrangement out;
  const bool icon = in.icon.width > 0 && in.icon.height > 0;
  const int icon_area = icon ? IconAreaOf(in.icon.width) : 0;
  const int text_left = icon_area + kMargin;
  const int text_width = in.client_width - icon_area - 2 * kMargin;
  out.client.width = in.client_width;

  int y = kMargin;
  if (icon) {
    const int content = kMargin + total + kBottomMargin;
    // With a 32-high icon the threshold is 66. A single 16-high line makes content 50, so the
    // client is 66 high and the line starts at 25. With a total of 165 the content is 199, so the
    // icon's top is at 83 and the elements start at 14.
    if (content < in.icon.height + 34) {
      out.client.height = in.icon.height + 34;
      out.icon = {kIconLeft, 14};
      y = (out.client.height - total) / 2;
    } else {
      out.client.height = content;
      out.icon = {kIconLeft, (content - in.icon.height) / 2};
      y = 14;
    }
  }
  // Every line first gets a zero-height box at the starting y, so lines before the first visible
  // one, or all of them when none is visible, still have a valid place.
  for (int i = 0; i < 4; ++i) out.lines[i] = {text_left, y, text_left + text_width, y};
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) y += gap(i);
    const Element& e = elements[i];
    const ui::Rect box{text_left, y, text_left + text_width, y + e.height};
    if (e.line >= 0) {
      out.lines[e.line] = box;
      // A line without room that follows sits where the next one starts.
      for (int j = e.line + 1; j < 4; ++j)
        out.lines[j] = {box.left, box.bottom, box.right, box.bottom};
    } else if (e.line == -1) {
      out.bar = box;
    } else {
      const int x = text_left + (text_width - ui::kDialogButtonWidth) / 2;
      out.cancel = {x, y, x + ui::kDialogButtonWidth, y + ui::kDialogButtonHeight};
    }
    y += e.height;
  }
  // With an icon the height was already fixed above, before y moved.
  if (!icon) out.client.height = y + kBottomMargin;
  return out;
}

// ---------------------------------------------------------------- TProgress

TProgress::TProgress(const char* caption, int bar_kind, bool with_cancel)
    : host_(ui::Platform().CreateProgressWindow()), with_cancel_(with_cancel) {
  // The host calls back into this object, so the destructor has to unhook this before the members
  // go.
  host_->on_close_request = [this] { RequestClose(); };
  const std::string title = caption ? caption : "";
  if (title == "@notit")
    host_->SetCaption("", false);
  else
    host_->SetCaption(title, true);
  host_->SetFont(ui::Font{});
  if (bar_kind == 1) {
    bar_kind_ = ui::BarKind::Gauge;
    host_->SetBarPainter([this](ui::Canvas& canvas) { bar_.Paint(canvas); });
  }
  if (bar_kind == 2) bar_kind_ = ui::BarKind::ProgressBar;
  for (int i = 0; i < kLines; ++i) {
    auto label = std::make_unique<TLabelStr>();
    label->SetAutoSize(false);  // the window measures its lines itself
    label->SetTransparent(true);
    label->SetWordWrap(true);
    label->SetVisible(false);
    label->SetBounds({0, 0, 0, 0});
    // Hooked up last, so the setters above cannot push a line while the label is not yet stored in
    // labels_.
    label->OnInvalidate = [this, i] { PushLine(i); };
    labels_[i] = std::move(label);
  }
  const int width = ui::Platform().ScreenRect().Width() / 3;
  // The width must be set before Arrange, which reads it back from the host. Passing the same
  // width as the previous one skips the re-centring there, and Centre below places the window once
  // its height is known.
  host_->SetClientSize({width, 0});
  Arrange(width);
  host_->Centre(false);
}

TProgress::~TProgress() {
  // Labels and host are cut off from this object first, so neither hiding the window nor
  // destroying the members can call back into it.
  for (auto& label : labels_) label->OnInvalidate = nullptr;
  host_->on_close_request = nullptr;
  host_->Hide();
}

int TProgress::IconArea() const {
  return IconAreaOf(host_->IconSize().width);
}

int TProgress::TextWidth() const {
  return host_->ClientSize().width - IconArea() - 2 * kMargin;
}

// The height depends on the client width in force, because captions wrap at TextWidth; set the
// width before asking. Reserved rows ignore the caption: 3 rows take three times the height of
// "Wg" in the label's font, however long the text is.
int TProgress::LineHeight(int line) {
  if (!shown_[line]) return 0;
  TLabelStr& label = *labels_[line];
  ui::Canvas& screen = ui::Platform().ScreenCanvas();
  // The screen canvas is shared, so its font is put back after measuring.
  const ui::Font saved = screen.GetFont();
  screen.SetFont(label.Font());
  int height;
  if (rows_[line] > 0) {
    height = rows_[line] * screen.TextExtent("Wg").height;
  } else {
    const ui::TextLayout layout =
        ui::LayoutText(screen.Metrics(), label.Caption().View(),
                       {0, 0, std::max(TextWidth(), 0), 0}, label.TextFormat() | ui::DT_CALCRECT);
    height = layout.calc_rect.Height();
  }
  screen.SetFont(saved);
  return height;
}

void TProgress::Refit() {
  // Serves twice: as the width that fitting starts from, and as the one Arrange compares with to
  // decide on re-centring.
  const int previous = host_->ClientSize().width;
  std::vector<int> widths;
  ui::Canvas& screen = ui::Platform().ScreenCanvas();
  const ui::Font saved = screen.GetFont();
  for (int i = 0; i < kLines; ++i) {
    if (!shown_[i]) continue;
    screen.SetFont(labels_[i]->Font());
    widths.push_back(TextWidthLine(&screen, labels_[i]->Caption().GetText(), 0));
  }
  screen.SetFont(saved);
  const int width = FitProgressWidth(previous, host_->IconSize().width, fixed_width_, widths,
                                     ui::Platform().ScreenRect().Width());
  // The old height is only provisional; Arrange replaces it after measuring the lines at the new
  // width.
  host_->SetClientSize({width, host_->ClientSize().height});
  Arrange(previous);
}

void TProgress::Arrange(int previous_client_width) {
  ProgressArrangeInput in;
  in.client_width = host_->ClientSize().width;
  in.icon = host_->IconSize();
  for (int i = 0; i < kLines; ++i) in.line_heights[i] = LineHeight(i);
  in.bar = bar_kind_;
  in.cancel = with_cancel_;
  const ProgressArrangement a = ArrangeProgress(in);

  // Mutes PushLine while the label bounds change, so the host gets each line once, from the loop
  // below, with the whole layout in place.
  arranging_ = true;
  host_->SetClientSize(a.client);
  host_->SetIconPosition(a.icon);
  for (int i = 0; i < kLines; ++i) labels_[i]->SetBounds(a.lines[i]);
  bar_.SetBounds(a.bar);
  cancel_box_ = a.cancel;
  arranging_ = false;
  for (int i = 0; i < kLines; ++i) PushLine(i);
  PushBar();
  host_->SetCancelButton(with_cancel_, cancel_box_, LoadStrStr(kCancelCaption));

  if (a.client.width != previous_client_width) host_->Centre(true);
  host_->Repaint();
  // Event handlers can run here, so any call that ends in a layout may bring in a close request
  // before it returns.
  ui::Platform().ProcessMessages();
}

void TProgress::PushLine(int line) {
  if (arranging_) return;
  const TLabelStr& label = *labels_[line];
  host_->SetLine(line, label.BoundsRect(), label.Caption().View(), label.Alignment(),
                 shown_[line] && label.Visible(), label.ShowAccelChar());
}

void TProgress::PushBar() {
  host_->SetBar(bar_kind_, bar_.BoundsRect(), bar_.Min(), bar_.Max(), bar_.Position());
}

void TProgress::SetLine(int line, std::string_view text) {
  if (line < 0 || line >= kLines) return;
  TLabelStr& label = *labels_[line];
  // Cuts the text at the first NUL; without one, find returns npos and the whole text is kept.
  std::string caption(text.substr(0, text.find('\0')));
  // A single space stands for an empty text on a line with reserved rows, so the line counts as
  // shown and keeps its room.
  if (caption.empty() && rows_[line] > 0) caption.push_back(' ');
  // Skipping equal texts spares a work loop a full layout when it sets the same line repeatedly.
  if (shown_[line] && label.Caption().View() == caption) return;
  if (!shown_[line] && caption.empty()) return;
  arranging_ = true;
  label.Caption().SetStr(caption);
  shown_[line] = !caption.empty();
  label.SetVisible(shown_[line]);
  arranging_ = false;
  Refit();
}

void TProgress::SetText(int line, const char* text) {
  SetLine(line, text ? std::string_view(text) : std::string_view());
}

void TProgress::SetTextStr(int line, const TString& text) {
  SetLine(line, text.View());
}

void TProgress::SetLineRows(int line, int rows) {
  if (line < 0 || line >= kLines) return;
  rows_[line] = std::max(rows, 0);
  TLabelStr& label = *labels_[line];
  arranging_ = true;
  // Adds or removes the placeholder space to match the new setting: 2 rows on an empty line make
  // it " " and shown, and going back to 0 clears it and hides the line.
  if (rows_[line] > 0 && label.Caption().Length() == 0) label.Caption().SetStr(" ");
  if (rows_[line] == 0 && label.Caption().View() == " ") label.Caption().Clear();
  shown_[line] = label.Caption().Length() > 0;
  label.SetVisible(shown_[line]);
  arranging_ = false;
  Refit();
}

void TProgress::SetTextWidth(int width) {
  fixed_width_ = std::max(width, 0);
  Refit();
}

void TProgress::SetIcon(const char* /*module*/, const char* name) {
  const std::string icon = name ? name : "";
  if (!host_->SetIcon(icon, false)) ErrorBoxResFmt(nullptr, kIconFailed, {icon});
  // Runs after a failure too, since the icon area is taken from whatever size the host now
  // reports.
  Refit();
}

void TProgress::SetSystemIcon(const char* name) {
  if (!host_->SetIcon(name ? name : "", true)) ErrorBoxRes(nullptr, kSystemIconFailed);
  Refit();
}

void TProgress::SetAlignment(int line, ui::TextAlignment alignment) {
  // Nothing is laid out or pushed here; the host hears of the change only through the label's
  // OnInvalidate.
  if (TLabelStr* label = GetLabel(line)) label->SetAlignment(alignment);
}

TLabelStr* TProgress::GetLabel(int line) {
  return line >= 0 && line < kLines ? labels_[line].get() : nullptr;
}

void TProgress::SetMin(int value) {
  if (bar_kind_ == ui::BarKind::None) return;
  bar_.SetMin(value);
  PushBar();
}

void TProgress::SetMax(int value) {
  if (bar_kind_ == ui::BarKind::None) return;
  bar_.SetMax(value);
  PushBar();
}

void TProgress::SetRange(int min, int max) {
  // With 0..100 in force, a new range 200..500 sets the maximum first; 10..50 sets the minimum
  // first.
  if (min > bar_.Max()) {
    SetMax(max);
    SetMin(min);
  } else {
    SetMin(min);
    SetMax(max);
  }
}

void TProgress::SetPosition(int value) {
  if (bar_kind_ == ui::BarKind::None) return;
  bar_.SetPosition(value);
  PushBar();
  host_->Repaint();
  ui::Platform().ProcessMessages();
}

int TProgress::GetPosition() const {
  return bar_kind_ == ui::BarKind::None ? -1 : bar_.Position();
}

void TProgress::ShowNow() {
  host_->Show();
  ui::Platform().ProcessMessages();
}

void TProgress::Hide() {
  host_->Hide();
}

// Once set, cancelled_ is not reset, so every later poll returns true as well.
bool TProgress::Cancelled() {
  if (ui::Platform().Terminated())
    cancelled_ = true;
  else
    ui::Platform().ProcessMessages();
  return cancelled_;
}

TProgress* TProgress::SetCancelQuery(CancelQuery query) {
  cancel_query_ = std::move(query);
  return this;
}

TProgress* TProgress::SetOnClose(CloseProc proc) {
  on_close_ = std::move(proc);
  return this;
}

void TProgress::RequestClose() {
  if (!with_cancel_) return;
  if (!cancel_query_) {
    cancelled_ = true;
    return;
  }
  bool may_close = true;
  const CancelQuery query = cancel_query_;  // the query may replace itself
  // A false answer leaves the window open and uncancelled, whatever the query did to may_close.
  if (!query(*this, may_close)) return;
  // Set before the window hides, so the on-close procedure already sees it as cancelled.
  cancelled_ = true;
  if (!may_close) return;
  host_->Hide();
  if (on_close_) on_close_(*this);
}

TProgressPct::TProgressPct(const char* caption, const char* first_line, int min, int max,
                           int bar_kind, bool with_cancel)
    : TProgress(caption, bar_kind, with_cancel) {
  SetText(0, first_line);
  // The range comes before the position, so the starting position is applied to the new range.
  // With bar_kind 0 both calls leave the bar untouched.
  SetRange(min, max);
  SetPosition(min);
}

}  // namespace velor::foundation
