// TOwnerDrawListBox: the plain owner-drawn list box under the program's
// lists: items with objects, ItemIndex and TopIndex, a single selection,
// a fixed item height, the keyboard and the mouse, a vertical
// scroll bar when the items pass the client height and a horizontal one
// when the horizontal extent passes its width. A model: the host forwards
// input in client coordinates, mirrors the scroll bars and paints through
// Paint, whose items the owner may draw (OnDrawItem).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"

namespace velor::navi {

enum class TListKey { Up, Down, PageUp, PageDown, Home, End, Left, Right };

// The owner-draw state bit of a selected item.
inline constexpr unsigned kOdsSelected = 1;
inline constexpr unsigned kOdsFocus = 0x10;

class TOwnerDrawListBox {
 public:
  virtual ~TOwnerDrawListBox() = default;

  // --- items --------------------------------------------------------------
  int Count() const { return static_cast<int>(items_.size()); }
  // Adds at the end; returns the index.
  virtual int AddObject(std::string_view text, void* object);
  int Add(std::string_view text) { return AddObject(text, nullptr); }
  virtual void Delete(int index);
  virtual void Clear();
  const std::string& Item(int index) const { return items_.at(index).text; }
  void* Object(int index) const { return items_.at(index).object; }

  // --- selection ----------------------------------------------------------
  // The selected item, -1 none.
  int ItemIndex() const { return item_index_; }
  // Selects that item (-1: none) and scrolls it into view.
  void SetItemIndex(int index);

  // --- geometry and scrolling ----------------------------------------------
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int h);
  ui::Size ClientSize() const { return client_; }
  void SetClientSize(ui::Size size);
  int TopIndex() const { return top_index_; }
  // Clamped to 0 .. Count - whole visible rows.
  void SetTopIndex(int index);
  int VisibleRows() const;
  // Index of the item at client point (x, y), -1 below the last.
  int ItemAt(int y) const;
  ui::Rect ItemRect(int index) const;
  // LB_SETHORIZONTALEXTENT: the scrollable width (0: none).
  int HorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int extent);
  int ScrollX() const { return scroll_x_; }
  // Clamped to 0 .. extent - client width.
  void SetScrollX(int x);
  bool VerticalScrollBar() const { return Count() * item_height_ > client_.height; }
  bool HorizontalScrollBar() const { return extent_ > client_.width; }

  // --- colours, focus -------------------------------------------------------
  ui::Color Color() const { return color_; }
  const ui::Font& Font() const { return font_; }
  virtual void SetFont(const ui::Font& font);
  bool Focused() const { return focused_; }
  void SetFocused(bool on);

  // --- input ------------------------------------------------------------------
  // Returns whether the key was the list's.
  bool KeyDown(TListKey key);
  void Click(int x, int y);
  void DoubleClick(int x, int y);

  // --- painting ---------------------------------------------------------------
  // The visible rows: before each item the canvas gets the item's colours
  // (PrepareItem), then OnDrawItem draws it, or the item's text at 2 pixels
  // from its left; the rest of the client is filled with the list colour.
  virtual void Paint(ui::Canvas& canvas);
  // The brush and font colours of an item: the list's colours, selected
  // items clHighlight on clHighlightText.
  virtual void PrepareItem(ui::Canvas& canvas, int index, unsigned state) const;

  std::function<void(ui::Canvas&, int index, const ui::Rect&, unsigned state)> OnDrawItem;
  std::function<void()> OnClick;     // the selection changed by the user
  std::function<void()> OnDblClick;
  std::function<void()> OnInvalidate;

 protected:
  void Invalidate();

 private:
  struct Entry {
    std::string text;
    void* object = nullptr;
  };
  void MoveTo(int index);
  void ScrollIntoView(int index);

  std::vector<Entry> items_;
  int item_index_ = -1;
  int top_index_ = 0;
  int item_height_ = 16;
  ui::Size client_{120, 97};
  int extent_ = 0;
  int scroll_x_ = 0;
  const ui::Color color_ = ui::clWindow;
  ui::Font font_;
  bool focused_ = false;
};

}  // namespace velor::navi
