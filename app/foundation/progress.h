// TProgress: the progress window, with up to four text lines, an optional
// icon, an optional bar (a gauge or the platform's progress bar) and an
// optional Cancel button. It is application-modal without blocking: work
// loops go on while it shows and poll Cancelled, which also lets pending
// events run. TProgress keeps all logic and the layout; the GUI layer's
// progress host only shows what it is told and reports close requests.
//
//   TProgressPct progress("Buscando", "Cargando registros", 1, count, 1, true);
//   progress.ShowNow();
//   for (...) { if (progress.Cancelled()) break; progress.SetPosition(i); }
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/gauge.h"
#include "foundation/labelstr.h"
#include "foundation/tstring.h"
#include "ui/progress.h"

namespace velor::foundation {

// --- layout formulas (pure, in logical pixels) ------------------------------

// The client width after width fitting. With a fixed text width (> 0): icon
// area + that width. Else the text area starts at client width - icon area
// and a text whose width + 40 is larger widens it to that, but to at most two
// fifths of the screen width. The icon area is icon width + 15, or 0 without
// an icon.
int FitProgressWidth(int client_width, int icon_width, int fixed_width,
                     const std::vector<int>& text_widths, int screen_width);

struct ProgressArrangeInput {
  int client_width = 0;
  ui::Size icon;                        // (0, 0): no icon
  std::array<int, 4> line_heights{};    // 0: the line takes no room
  ui::BarKind bar = ui::BarKind::None;  // a gauge is 25 high, a progress bar 15
  bool cancel = false;                  // a 112 x 28 button
};

struct ProgressArrangement {
  ui::Size client;
  ui::Point icon;  // left 15
  std::array<ui::Rect, 4> lines{};
  ui::Rect bar;
  ui::Rect cancel;
};

// The elements (lines with room, bar, button) stack 30 apart, 20 between a
// bar and the button, at text left (icon area + 20, or 20), as wide as the
// client less the icon area and 40; the button is centred under the text.
// With an icon: when 20 + elements + 14 is less than icon height + 34 the
// client is icon height + 34 high, the icon at top 14 and the elements
// centred vertically; else the client is that content height, the icon
// centred vertically and the elements start at 14. Without an icon the
// elements start at 20 and the client ends 14 below the last one.
ProgressArrangement ArrangeProgress(const ProgressArrangeInput& in);

// --- the window -------------------------------------------------------------

class TProgress {
 public:
  static constexpr int kLines = 4;

  // Answers a close request (Cancel, Esc, the system close): true to cancel;
  // `may_close` (true on entry) false keeps the window open.
  using CancelQuery = std::function<bool(TProgress& window, bool& may_close)>;
  using CloseProc = std::function<void(TProgress& window)>;

  // caption: "@notit" gives no caption bar; bar_kind 0 none, 1 gauge, 2 the
  // platform's progress bar; with_cancel: a Cancel button, and Esc asks to
  // close. The window is a third of the screen wide, centred, hidden.
  TProgress(const char* caption, int bar_kind, bool with_cancel);
  virtual ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // Line 0..3 (others are ignored). An equal text changes nothing; an empty
  // one hides the line (unless rows are reserved for it); the window widens
  // as needed and is laid out again.
  void SetText(int line, const char* text);
  void SetTextStr(int line, const TString& text);
  // Reserves rows x the height of "Wg" for the line (0: its natural height);
  // a line with reserved rows takes its room even when empty.
  void SetLineRows(int line, int rows);
  // A fixed text width; 0 or less: fitted to the texts.
  void SetTextWidth(int width);
  // An icon of the program (`module` is not used: the program's icons are
  // found by name) or a predefined system icon ("IDI_..."); failure: no
  // icon and the error box 5083 (with the name) or 5084.
  void SetIcon(const char* module, const char* name);
  void SetSystemIcon(const char* name);
  void SetAlignment(int line, ui::TextAlignment alignment);
  // The line's label; nil outside 0..3.
  TLabelStr* GetLabel(int line);

  // The bar's range and position (no bar: nothing); SetPosition also
  // repaints and lets pending events run.
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);
  // SetMin and SetMax in the order that keeps the range: a minimum above
  // the maximum in force would otherwise be cut to it.
  void SetRange(int min, int max);
  // The bar's position, -1 without a bar.
  int GetPosition() const;

  // Shows the window without waiting and lets pending events run.
  void ShowNow();
  // Hides it (the on-close procedure does not run).
  void Hide();

  // Sets cancelled when the application is terminating, else lets pending
  // events run; returns cancelled.
  bool Cancelled();

  TProgress* SetCancelQuery(CancelQuery query);
  TProgress* SetOnClose(CloseProc proc);

  // A close request: without a Cancel button it is refused; without a cancel
  // query it sets cancelled and the window stays; with one, cancelled is set
  // when it answers true, and the window closes unless it cleared may_close.
  void RequestClose();

  // Lays the window out (re-centring it horizontally when its width is no
  // longer `previous_client_width`), repaints and lets pending events run.
  void Arrange(int previous_client_width);

  ui::ProgressWindow& Window() { return *host_; }

 private:
  int IconArea() const;
  int TextWidth() const;
  int LineHeight(int line);
  void Refit();
  void PushLine(int line);
  void PushBar();
  void SetLine(int line, std::string_view text);

  std::unique_ptr<ui::ProgressWindow> host_;
  std::array<std::unique_ptr<TLabelStr>, kLines> labels_;
  std::array<bool, kLines> shown_{};  // the line has a text (or reserved rows)
  std::array<int, kLines> rows_{};
  ui::BarKind bar_kind_ = ui::BarKind::None;
  TGauge bar_;
  bool with_cancel_ = false;
  int fixed_width_ = 0;
  bool cancelled_ = false;
  bool arranging_ = false;
  CancelQuery cancel_query_;
  CloseProc on_close_;
  ui::Rect cancel_box_;
};

class TProgressPct : public TProgress {
 public:
  // TProgress with line 0 = `first_line`, the bar's range and its position
  // at the minimum.
  TProgressPct(const char* caption, const char* first_line, int min, int max, int bar_kind,
               bool with_cancel);
};

}  // namespace velor::foundation
