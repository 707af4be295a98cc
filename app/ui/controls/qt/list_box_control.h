// What the window utilities ask of a list box (TListBoxControl), answered
// by a hosted owner-drawn list: its model's items, colours and focus, and
// the Qt widget's state on its form.
#pragma once

#include "ui/controls/qt/control_widgets.h"
#include "ui/xwlist.h"

namespace velor::navi::qt {

class ListBoxControl : public TListBoxControl {
 public:
  // `widget` outlives this object.
  explicit ListBoxControl(OwnerDrawListWidget& widget) : widget_(widget) {}

  // The canvas the items paint on while a paint is under way (nil after it;
  // the screen canvas then stands in).
  void SetItemCanvas(ui::Canvas* canvas) { canvas_ = canvas; }

  int Count() const override;
  // The list holds one selection: deselecting a range that holds the
  // selected item deselects it; selecting selects the range's first item.
  void SelectItemRange(bool select, int first, int last) override;
  ui::Color FontColor() const override;
  ui::Color Color() const override;
  bool Enabled() const override;
  bool Focused() const override;
  bool Visible() const override;
  bool Showing() const override;
  bool ParentFormShowing() const override;
  bool CanFocus() const override;
  bool TabStop() const override;
  void SetFocus() override;
  ui::Canvas& ItemCanvas() override;

 private:
  OwnerDrawListWidget& widget_;
  ui::Canvas* canvas_ = nullptr;
};

}  // namespace velor::navi::qt
