// TComboBoxEx: a combo box that reports a click only on a real change and
// lets Esc undo a choice made in its open list. The model keeps the index,
// the index remembered when the list opened (or when a key was pressed with
// the list closed), and decides the clicks; the host's drop-down list tells
// it what happens.
#pragma once

#include <functional>

namespace velor::navi {

enum class TComboStyle { csDropDown, csSimple, csDropDownList };

class TComboBoxEx {
 public:
  TComboStyle Style() const { return style_; }
  void SetStyle(TComboStyle style) { style_ = style; }
  // The drop-down list's width in pixels; 0: as wide as the box.
  int ListBoxWidth() const { return list_box_width_; }
  void SetListBoxWidth(int width) { list_box_width_ = width < 0 ? 0 : width; }

  int Count() const { return count_; }
  // The number of items; an index past the end becomes -1.
  void SetCount(int count);
  int ItemIndex() const { return index_; }
  // Sets the index without a click.
  void SetItemIndex(int index);
  // Sets the index and clicks when it changed.
  void SetItemIndexAndClick(int index);
  int Remembered() const { return remembered_; }
  bool DroppedDown() const { return dropped_; }

  // The list opens: the current index is remembered.
  void DropDown();
  // A pick that closes the list (Enter, or a mouse click on item `index`;
  // -1: the highlighted one): one click when the index differs from the
  // remembered one.
  void Pick(int index = -1);
  // Esc in the open list: closed, the remembered index back, a click only
  // when that changes the index.
  void Escape();
  // A key with the list closed that moves the index to `index` (the current
  // one is remembered first): a click when it changed.
  void ClosedKey(int index);

  std::function<void()> OnClick;
  // The index changed by the model (the host shows it).
  std::function<void(int index)> OnIndexChanged;

 private:
  void SetIndex(int index);
  // The click rule: always for a simple combo box; else only with the list
  // closed and the index not the remembered one, which it then becomes.
  void MaybeClick();

  TComboStyle style_ = TComboStyle::csDropDown;
  int list_box_width_ = 0;
  int count_ = 0;
  int index_ = -1;
  int remembered_ = -1;
  bool dropped_ = false;
};

}  // namespace velor::navi
