// TListBoxEx: the owner-drawn list box with a caption label beside it, a
// horizontal scroll extent kept from the widest item, and its own colour
// for selected items while it has no focus.
#pragma once

#include <functional>
#include <string>

#include "foundation/labelstr.h"
#include "ui/controls/label_link.h"
#include "ui/controls/list_box.h"

namespace velor::navi {

class TListBoxEx : public TOwnerDrawListBox, public foundation::TFocusTarget {
 public:
  explicit TListBoxEx(TLabelOwner* owner = nullptr);
  ~TListBoxEx() override;

  bool UseHScroll() const { return use_hscroll_; }
  void SetUseHScroll(bool on);
  ui::Color UnselectColor() const { return unselect_color_; }
  void SetUnselectColor(ui::Color c);

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  void SetParent(const void* parent);
  TLinkLabelPos LabelPos() const { return label_pos_; }
  void SetLabelPos(TLinkLabelPos pos);
  int LabelSpacing() const { return label_spacing_; }
  void SetLabelSpacing(int spacing);
  std::string LabelCaption() const { return link_.Caption(); }
  void SetLabelCaption(std::string_view caption);
  std::string LabelName() const { return link_.LabelName(); }
  TLinkLabel* Label() const { return link_.Label(); }
  // In the parent's coordinates; moving places the label.
  const ui::Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const ui::Rect& bounds);
  void PlaceLabel();

  // Adds; with UseHScroll a wider item raises the widest width (one
  // measure per item).
  int AddObject(std::string_view text, void* object) override;
  // Deleting the widest item measures all again; others measure once.
  void Delete(int index) override;
  // Clearing and a new font measure all again.
  void Clear() override;
  // Also sets ItemHeight to tmHeight + tmExternalLeading.
  void SetFont(const ui::Font& font) override;

  // The width of an item: OnGetItemWidth when assigned, else its text
  // (OnGetText or the item's) in the list's font.
  int ItemWidth(int index) const;
  // The widest item's width, -1 before the first measure.
  int Widest() const { return widest_; }

  // Paints, then with UseHScroll and a changed widest width sets the
  // horizontal extent: 0 when the widest item is narrower than the client,
  // else widest + 4.
  void Paint(ui::Canvas& canvas) override;
  // The list's colours; a selected item is clHighlight with the focus and
  // UnselectColor without it, on clHighlightText either way.
  void PrepareItem(ui::Canvas& canvas, int index, unsigned state) const override;

  // TFocusTarget: the host's focus.
  bool CanFocus() const override { return !can_focus_ || can_focus_(); }
  void SetFocus() override {
    if (request_focus_) request_focus_();
  }

  std::function<int(int index)> OnGetItemWidth;
  std::function<std::string(int index)> OnGetText;
  std::function<bool()> can_focus_;
  std::function<void()> request_focus_;

 private:
  void MeasureAll();

  bool use_hscroll_ = true;
  ui::Color unselect_color_ = ui::clBtnShadow;
  std::string name_;
  TLinkLabelPos label_pos_ = TLinkLabelPos::lpTop;
  int label_spacing_ = 4;
  ui::Rect bounds_{0, 0, 121, 97};
  int widest_ = -1;
  bool extent_dirty_ = false;
  TLabelLink link_;
};

}  // namespace velor::navi
