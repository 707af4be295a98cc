/*
 * Tracks a combo box's index and turns list and key events into clicks. DropDown and ClosedKey
 * store the index to compare with; Pick, Escape and ClosedKey then set the new one and leave the
 * decision to MaybeClick.
 */
#include "ui/controls/combo_box_ex.h"

namespace velor::navi {

void TComboBoxEx::SetCount(int count) {
  count_ = count < 0 ? 0 : count;
  if (index_ >= count_) SetIndex(-1);
}

void TComboBoxEx::SetIndex(int index) {
  if (index < -1 || index >= count_) index = -1;
  if (index == index_) return;
  index_ = index;
  if (OnIndexChanged) OnIndexChanged(index);
}

void TComboBoxEx::SetItemIndex(int index) {
  SetIndex(index);
}

void TComboBoxEx::SetItemIndexAndClick(int index) {
  const int before = index_;
  SetIndex(index);
  if (index_ != before && OnClick) OnClick();
}

void TComboBoxEx::MaybeClick() {
  if (style_ == TComboStyle::csSimple) {
    if (OnClick) OnClick();
    return;
  }
  if (dropped_ || index_ == remembered_) return;
  remembered_ = index_;
  if (OnClick) OnClick();
}

void TComboBoxEx::DropDown() {
  remembered_ = index_;
  dropped_ = true;
}

void TComboBoxEx::Pick(int index) {
  if (!dropped_) return;
  if (index >= 0) SetIndex(index);
  // Cleared before MaybeClick, which ignores a non-simple box while the list is open.
  dropped_ = false;
  MaybeClick();
}

void TComboBoxEx::Escape() {
  if (!dropped_) return;
  dropped_ = false;
  // Restoring first makes both indexes equal, so MaybeClick normally stays silent.
  SetIndex(remembered_);
  MaybeClick();
}

void TComboBoxEx::ClosedKey(int index) {
  if (dropped_) return;
  remembered_ = index_;
  SetIndex(index);
  MaybeClick();
}

}  // namespace velor::navi
