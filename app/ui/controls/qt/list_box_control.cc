/*
 * Answers queries about a list box widget and acts on it, taking the items, colours and focus from
 * its model and the enabled and shown state from Qt.
 */
#include "ui/controls/qt/list_box_control.h"

#include "ui/platform.h"

namespace velor::navi::qt {

int ListBoxControl::Count() const {
  return widget_.List().Count();
}

void ListBoxControl::SelectItemRange(bool select, int first, int last) {
  TOwnerDrawListBox& list = widget_.List();
  const int selected = list.ItemIndex();
  // The list holds one index, so selecting 2 to 5 picks 2, while deselecting 2 to 5 clears the
  // selection only if it lies within them.
  if (!select && selected >= first && selected <= last)
    list.SetItemIndex(-1);
  else if (select && first <= last && first >= 0 && first < list.Count())
    list.SetItemIndex(first);
  widget_.viewport()->update();
}

ui::Color ListBoxControl::FontColor() const {
  return widget_.List().Font().color;
}

ui::Color ListBoxControl::Color() const {
  return widget_.List().Color();
}

bool ListBoxControl::Enabled() const {
  return widget_.isEnabled();
}

bool ListBoxControl::Focused() const {
  return widget_.List().Focused();
}

bool ListBoxControl::Visible() const {
  // Stays true while only a parent is hidden, unlike Showing, which needs the parents shown too.
  return !widget_.isHidden();
}

bool ListBoxControl::Showing() const {
  return widget_.isVisible();
}

bool ListBoxControl::ParentFormShowing() const {
  const QWidget* form = widget_.window();
  // A widget without a parent is its own window and counts as having no form.
  return form != &widget_ && form->isVisible();
}

bool ListBoxControl::CanFocus() const {
  return widget_.focusPolicy() != Qt::NoFocus && widget_.isEnabled() && widget_.isVisible();
}

bool ListBoxControl::TabStop() const {
  return (widget_.focusPolicy() & Qt::TabFocus) != 0;
}

void ListBoxControl::SetFocus() {
  widget_.setFocus(Qt::OtherFocusReason);
}

ui::Canvas& ListBoxControl::ItemCanvas() {
  return canvas_ != nullptr ? *canvas_ : ui::Platform().ScreenCanvas();
}

}  // namespace velor::navi::qt
