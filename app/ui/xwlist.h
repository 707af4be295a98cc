// List-box helpers of the window utilities: clearing a multiple selection,
// the colours of an owner-drawn item and a focus change that never fails.
// They work on what a list box shows of itself (TListBoxControl), which the
// program's list-box controls implement.
#pragma once

#include "ui/canvas.h"
#include "ui/color.h"

namespace velor::navi {

class TListBoxControl {
 public:
  virtual ~TListBoxControl() = default;

  virtual int Count() const = 0;
  // Selects or deselects items first..last (LB_SELITEMRANGE).
  virtual void SelectItemRange(bool select, int first, int last) = 0;

  virtual ui::Color FontColor() const = 0;  // Font.Color
  virtual ui::Color Color() const = 0;      // the list's background colour
  virtual bool Enabled() const = 0;
  virtual bool Focused() const = 0;
  virtual bool Visible() const = 0;  // its own Visible property
  virtual bool Showing() const = 0;  // it and every parent visible
  // Whether it sits on a form and that form is showing.
  virtual bool ParentFormShowing() const = 0;
  virtual bool CanFocus() const = 0;
  virtual bool TabStop() const = 0;
  // May throw; FocusIfPossible swallows it.
  virtual void SetFocus() = 0;
  // The canvas owner-drawn items paint on.
  virtual ui::Canvas& ItemCanvas() = 0;
};

// Deselects every item; nothing for nil or an empty list.
void ClearListSelection(TListBoxControl* list);

// The font and brush colours of an owner-drawn item.
struct ItemColors {
  ui::Color font = ui::clWindowText;
  ui::Color brush = ui::clWindow;
  friend bool operator==(const ItemColors&, const ItemColors&) = default;
};
// Font: the list's font colour, clHighlightText when selected, clGrayText
// when the list is disabled. Brush: the list's colour unless the item is
// selected in an enabled list, then clHighlight with the focus and
// clBtnShadow without it.
ItemColors OwnerDrawItemColors(const TListBoxControl& list, bool selected);
// Sets those colours on the list's item canvas, the brush colour also as the
// opaque background of the text drawn after; `state` bit 0 = selected.
void SetOwnerDrawColors(TListBoxControl& list, unsigned state);

// Gives the focus to the list when it is visible on a showing form, enabled,
// showing, focusable and a tab stop; any exception from the change is
// ignored. Nothing for nil.
void FocusIfPossible(TListBoxControl* list);

}  // namespace velor::navi
