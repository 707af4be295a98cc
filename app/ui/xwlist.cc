#include "ui/xwlist.h"

namespace velor::navi {

void ClearListSelection(TListBoxControl* list) {
  if (!list || list->Count() == 0) return;
  list->SelectItemRange(false, 0, list->Count() - 1);
}

ItemColors OwnerDrawItemColors(const TListBoxControl& list, bool selected) {
  const bool enabled = list.Enabled();
  ItemColors c;
  if (!enabled)
    c.font = ui::clGrayText;
  else
    c.font = selected ? ui::clHighlightText : list.FontColor();
  if (!selected || !enabled)
    c.brush = list.Color();
  else
    c.brush = list.Focused() ? ui::clHighlight : ui::clBtnShadow;
  return c;
}

void SetOwnerDrawColors(TListBoxControl& list, unsigned state) {
  const ItemColors c = OwnerDrawItemColors(list, (state & 1) != 0);
  ui::Canvas& canvas = list.ItemCanvas();
  ui::Font font = canvas.GetFont();
  font.color = c.font;
  canvas.SetFont(font);
  canvas.SetBrushColor(c.brush);
  // The brush is also what text runs are drawn on (a canvas's brush sets its
  // device context's background): the list's own selection colour, set
  // before the item is drawn, must not stay behind the text.
  canvas.SetTextBackground(c.brush, false);
}

void FocusIfPossible(TListBoxControl* list) {
  if (!list || !list->ParentFormShowing() || !list->Visible()) return;
  try {
    if (list->Enabled() && list->Showing() && list->CanFocus() && list->TabStop()) list->SetFocus();
  } catch (...) {
    // A focus change that fails leaves the focus where it was.
  }
}

}  // namespace velor::navi
