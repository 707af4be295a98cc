// TObjectPage: the paged list control. It shows one page of variable-height,
// owner-painted rows of a data source (TObjectListClass) and walks the
// source one item at a time, so a source of any size scrolls at the cost of
// about one page of source calls, and only the rows' items are alive. It
// selects and marks rows, answers keys and the mouse, scrolls by itself
// while the mouse is dragged outside it, and prints a run of items.
//
// The page is a model: its host widget gives it its size, focus and input,
// calls Paint with a canvas, mirrors the scroll bar and places the aligned
// children; the page asks for painting through OnRepaint.
//
//   TObjectPage page;
//   page.SetClientSize({400, 300});
//   page.SetSource(&source);   // not owned
//   page.SetActive(true);      // fills from the first item
//
// The page is never re-entered: while one of its operations runs (a source
// may show a warning that pumps events), paints wait for its end and input
// is dropped. A source that throws leaves the page consistent (rows laid
// out, the selection a row or -2) and the exception passes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ui/canvas.h"
#include "ui/objpage/objpage_input.h"
#include "ui/objpage/objpage_item.h"
#include "ui/objpage/objpage_scroll.h"
#include "ui/printer.h"
#include "ui/timer.h"
#include "ui/xwtoolbar.h"  // TAlign, AlignedChild

namespace velor::navi {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };
// bsSingle: a frame outside the client area, which the host draws.
enum class TBorderStyle { bsNone, bsSingle };

// Selected index values that name no row.
inline constexpr int kNoRowYet = -1;  // the first paint selects the first row
inline constexpr int kNoRow = -2;     // nothing is selected automatically

class TObjectPage {
 public:
  enum class TScrollDirection { Up, Down };

  // requires: a platform is installed (the page makes its timer there).
  TObjectPage();
  // Makes the page inactive (rows and marks go); the source is not freed.
  ~TObjectPage();
  TObjectPage(const TObjectPage&) = delete;
  TObjectPage& operator=(const TObjectPage&) = delete;

  // --- source and state ---------------------------------------------------
  TObjectListClass* Source() const { return source_; }
  // Set before SetActive(true); the page never frees it.
  void SetSource(TObjectListClass* source) { source_ = source; }
  bool Active() const { return active_; }
  // Nothing when unchanged. Otherwise drops the marks (a new empty set when
  // turning on), deletes the rows when turning off, then Invalidate: an
  // active page fills from the first item and selects the first row.
  void SetActive(bool value);

  // The selected row's item (the page's; valid until the rows change), or
  // nullptr.
  TObjectPageItem* Selected() const;
  // A row index, kNoRowYet or kNoRow.
  int SelectedIndex() const { return selected_; }
  int VisibleCount() const { return static_cast<int>(rows_.size()); }
  // requires: 0 <= index < VisibleCount().
  const TObjectPageListItem& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  // The index of the first row whose top <= y <= top + height, -1 when none.
  int RowAt(int y) const;
  // The row showing `position`, -1 when none.
  int RowOfPosition(int position) const;

  // --- moves ---------------------------------------------------------------
  // Refills the page from `item`'s position (the source's first item when
  // null): the rows that fit forward, then, with OptimizeSpace, earlier
  // items on top while they fit. Without a source the page goes inactive.
  void FillFrom(const TObjectPageItem* item);
  // Shows and selects the row of `item` (borrowed), refilling from it when it
  // is not on the page; null does nothing; a position that cannot be read
  // leaves the page empty.
  void GotoItem(const TObjectPageItem* item);
  // Selects row `index` (any value; one naming no row selects nothing),
  // raising OnChange when a row becomes the selected one.
  void SelectRow(int index);
  void SelectFirstRow();
  void SelectLastRow();
  void LineDown(bool select);
  void LineUp(bool select);
  void PageDown(bool select);
  void PageUp(bool select);
  // Refills the page keeping its top row and its selected item (paging down
  // to it when needed); an inactive page only updates its scroll bar.
  void Invalidate();

  // --- marks ----------------------------------------------------------------
  // Toggles the mark of `item`'s position and raises OnMarked; the item's
  // row is selected when `select`. Returns the position's rank among the
  // marked positions before the call, -1 when it was not marked (or item is
  // null).
  int ToggleMark(const TObjectPageItem* item, bool select);
  bool IsMarked(int position) const { return marks_.contains(position); }
  const std::set<int>& Marks() const { return marks_; }

  // --- printing ---------------------------------------------------------
  // Prints the items from `from_position` to `to_position` (or the source's
  // end) on `printer`, whose document has been begun, sheet after sheet. A
  // heading (an item that keeps with the next) starts a new sheet when it
  // and the items it keeps with do not fit on the rest of the sheet but do
  // on a fresh one.
  void PrintRange(ui::Printer& printer, int from_position, int to_position);
  // The rows on the page; nothing without rows.
  void PrintVisible(ui::Printer& printer);
  // The whole source; nothing when it has no first or last item.
  void PrintAll(ui::Printer& printer);
  // A margin of `thousandths` of a centimetre in pixels at `dpi`:
  // dpi x thousandths / 2520, halves to even.
  static int MarginPixels(int dpi, int thousandths);

  // --- geometry ---------------------------------------------------------
  // The client size; a change of the content rectangle refills an active
  // page (heights depend on the width).
  void SetClientSize(ui::Size size);
  ui::Rect ClientRect() const { return {0, 0, size_.width, size_.height}; }
  // The client rectangle narrowed at left and right (not at top and bottom)
  // by BevelWidth for each bevel, then shrunk on all four sides by
  // BorderWidth unless BorderStyle is bsNone, then less the visible aligned
  // children, the scroll bar among them. Rows span its width. Insets wider
  // than the client stop at its far edge (the rectangle is then empty).
  ui::Rect ContentRect() const;
  // The host's aligned children in creation order (the scroll bar, made
  // first, is not among them); a change of the content rectangle refills.
  void SetAlignedChildren(std::vector<AlignedChild> children);
  // Where each aligned child goes, in the order given, and the scroll bar:
  // top children first across the whole width, then bottom, left and right,
  // the scroll bar first among the right ones.
  std::vector<ui::Rect> AlignedChildBounds() const;
  ui::Rect ScrollBarBounds() const;

  // The panel's frame: the outer bevel, BorderWidth pixels in the page's
  // colour, the inner bevel, each bevel BevelWidth pixels wide. Defaults:
  // no inner bevel, a raised outer one, BevelWidth 1, bsNone, BorderWidth 0.
  TPanelBevel BevelInner() const { return bevel_inner_; }
  TPanelBevel BevelOuter() const { return bevel_outer_; }
  int BevelWidth() const { return bevel_width_; }
  TBorderStyle BorderStyle() const { return border_style_; }
  int BorderWidth() const { return border_width_; }
  // Each refills an active page whose content rectangle changes. A bevel
  // width below 1 counts as 1 and a border width below 0 as 0 (the ranges of
  // the panel's properties). A new border style also tells the host
  // (OnLayout), which frames the page.
  void SetBevelInner(TPanelBevel bevel);
  void SetBevelOuter(TPanelBevel bevel);
  void SetBevelWidth(int width);
  void SetBorderStyle(TBorderStyle style);
  void SetBorderWidth(int width);

  // --- what the host tells the page ------------------------------------
  bool Focused() const { return focused_; }
  void SetFocused(bool focused);
  bool Showing() const { return showing_; }
  void SetShowing(bool showing) { showing_ = showing; }
  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& font) { font_ = font; }
  ui::Color Color() const { return color_; }
  void SetColor(ui::Color color) { color_ = color; }
  // The canvas the page measures and paints on: the one of the paint in
  // progress, else the screen's. Items print when given another.
  ui::Canvas& Canvas();

  // --- painting and input ----------------------------------------------
  // Paints the panel and, when showing and active, every row; then a page
  // with kNoRowYet selects its first row, and one whose selected index lies
  // beyond its rows selects its last. While an operation runs the paint
  // waits: OnRepaint asks for it again at the end.
  void Paint(ui::Canvas& canvas);
  // OnKeyDown first; a key it clears is ignored. Page Up / Down, Home / End
  // (with Ctrl and AllowFast*: the source's first / last item), Up, Down.
  void KeyDown(int& key, TShiftState shift);
  // The page holds the mouse capture from a press until its release.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // OnClick, then the page takes the focus.
  void Click();
  void DblClick();
  // The user moved the bar to `position`: the page selects the item at that
  // index, refilling from it when it is not on the page.
  void ScrollBarMoved(int position);
  const TObjectPageScroll& ScrollBar() const { return scroll_; }
  bool Captured() const { return captured_; }
  bool AutoScrolling() const;
  TScrollDirection AutoScrollDirection() const { return direction_; }

  // --- properties ---------------------------------------------------------
  bool MultiSelect = false;  // items can be marked with the mouse
  bool AllowFastFirst = true;
  bool AllowFastLast = true;
  bool OptimizeSpace = true;  // a page filled near the end is topped up
  int MarginLeft = 0;         // print margins, thousandths of a centimetre
  int MarginTop = 0;
  int MarginRight = 0;
  int MarginBottom = 0;
  int TimerDelay() const { return timer_delay_; }
  // Changes a running timer's interval at once.
  void SetTimerDelay(int ms);

  // --- events -------------------------------------------------------------
  std::function<void(TObjectPage&, const TObjectPageItem*, bool is_marked)> OnMarked;
  std::function<void(TObjectPage&)> OnBeforePaint;
  std::function<void(TObjectPage&, TObjectPageItem*)> OnChange;
  std::function<void(TObjectPage&, ui::Printer&, ui::Rect&)> OnPrintHeader;
  std::function<void(TObjectPage&, ui::Printer&, ui::Rect&)> OnPrintFooter;
  std::function<void(TObjectPage&, ui::Printer&, TObjectPageItem&)> OnPrintItem;
  std::function<void(TObjectPage&, int& key, TShiftState)> OnKeyDown;
  std::function<void(TObjectPage&, TMouseButton, TShiftState, int x, int y)> OnMouseDown;
  std::function<void(TObjectPage&, TMouseButton, TShiftState, int x, int y)> OnMouseUp;
  std::function<void(TObjectPage&, TShiftState, int x, int y)> OnMouseMove;
  std::function<void(TObjectPage&)> OnClick;
  std::function<void(TObjectPage&)> OnDblClick;

  // --- what the page asks of its host ------------------------------------
  std::function<void()> OnRepaint;     // paint the page again
  std::function<void()> OnTakeFocus;   // give the page the input focus
  std::function<void()> OnScrollBar;   // the bar changed: mirror ScrollBar()
  // The bar's visibility, the children's places or the border style changed.
  std::function<void()> OnLayout;
  // A read behind the rows failed (the source's TakeReadFailure, asked at
  // the end of every operation): report it once the paint is over.
  std::function<void(const std::string& message)> OnReadFailure;

 private:
  class Busy;
  // Runs `op` as one operation of the page: dropped while another runs;
  // afterwards the page is settled, the bar updated and a waiting paint asked
  // for.
  void Run(const std::function<void()>& op);
  template <class Change>
  void Reshape(Change&& change);
  // Ends an operation: busy off, a waiting paint asked for, a read failure
  // of the source handed to OnReadFailure.
  void Finish();
  // Lays the rows out from the content top; a selection left without rows,
  // or any that names no row after a failure, becomes kNoRow.
  void Settle(bool failed);
  void LayoutRows();

  // The operations themselves, for use inside Run.
  void DoSetActive(bool value);
  void DoFillFrom(std::optional<int> position);
  void DoGotoItem(const TObjectPageItem* item);
  void DoSelectRow(int index);
  void DoLineDown(bool select);
  void DoLineUp(bool select);
  void DoPageDown(bool select);
  void DoPageUp(bool select);
  void DoInvalidate();
  int DoToggleMark(const TObjectPageItem* item, bool select);
  void DoPrintRange(ui::Printer& printer, int from_position, int to_position);
  // The height of `item` (`height` of it) with the items after it that it
  // keeps on its sheet, up to `to_position`; the measuring stops once it
  // passes `room`.
  std::int64_t KeptHeight(TObjectPageItem& item, int height, int to_position,
                          const ui::Rect& measure, ui::Canvas& canvas, std::int64_t room);
  void DoPaint(ui::Canvas& canvas);

  // Selects again after a refill: the row of `position`, else row 0.
  void Reselect(std::optional<int> position);
  void SelectRowAt(int y);
  void PaintRow(int index, bool selected);
  void PaintPanel(ui::Canvas& canvas);
  void RequestRepaint();
  // Shows the bar only for an active page of a sized source with more items
  // than rows; a change of its visibility refills once when `refill`.
  void UpdateScrollBar(bool refill);
  void DoSelectFirstRow();
  void DoSelectLastRow();
  void StopTimer();
  void StartTimer(TScrollDirection direction);
  void TimerTick();
  bool IsRow(int index) const { return index >= 0 && index < VisibleCount(); }
  std::int64_t RowBottom(const TObjectPageListItem& row) const {
    return static_cast<std::int64_t>(row.Top) + row.Height;
  }
  ui::Rect RowRect(int index) const;
  // The content rectangle after everything aligned, and every child's place.
  struct Layout {
    ui::Rect content;
    ui::Rect bar;
    std::vector<ui::Rect> children;
  };
  Layout ComputeLayout() const;

  std::vector<TObjectPageListItem> rows_;  // top to bottom
  std::set<int> marks_;                    // marked positions, while active
  std::unique_ptr<ui::Timer> timer_;       // auto-scroll
  TScrollDirection direction_ = TScrollDirection::Down;
  int timer_delay_ = 100;
  TObjectPageScroll scroll_;
  bool active_ = false;
  int selected_ = kNoRowYet;
  TObjectListClass* source_ = nullptr;

  ui::Size size_;
  std::vector<AlignedChild> children_;
  TPanelBevel bevel_inner_ = TPanelBevel::bvNone;
  TPanelBevel bevel_outer_ = TPanelBevel::bvRaised;
  int bevel_width_ = 1;
  TBorderStyle border_style_ = TBorderStyle::bsNone;
  int border_width_ = 0;
  bool focused_ = false;
  bool showing_ = true;
  bool captured_ = false;  // a button went down on the page and is still held
  ui::Font font_;
  ui::Color color_ = ui::clWindow;

  bool busy_ = false;            // an operation runs
  bool paint_pending_ = false;   // a paint came while busy
  bool refill_pending_ = false;  // the content rectangle changed while busy
  ui::Canvas* paint_canvas_ = nullptr;  // during Paint
};

}  // namespace velor::navi
