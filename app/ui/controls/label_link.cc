/*
 * Ties a control to a caption label held by the control's owner. The link keeps a weak pointer and
 * locks it at each use, so a released label reads as none. SetCaption finds, creates or frees the
 * label, and Hook routes the label's placing callback to `place`.
 */
#include "ui/controls/label_link.h"

namespace velor::navi {

TLabelLink::~TLabelLink() {
  // The callback captures this object and the label can outlive it.
  if (TLinkLabel* label = Label()) label->OnPlace = nullptr;
}

void TLabelLink::SetControlName(std::string name) {
  control_name_ = std::move(name);
  if (TLinkLabel* label = Label()) label->SetName(LabelName());
}

void TLabelLink::SetParent(const void* parent) {
  parent_ = parent;
  if (TLinkLabel* label = Label()) label->SetParent(parent);
}

std::string TLabelLink::Caption() const {
  TLinkLabel* label = Label();
  return label ? label->Caption() : std::string();
}

void TLabelLink::Hook(TLinkLabel& label) {
  label.OnPlace = [this] {
    if (place) place();
  };
}

void TLabelLink::SetCaption(std::string_view caption) {
  std::shared_ptr<TLinkLabel> label = label_.lock();
  if (caption.empty()) {
    if (label && owner_) {
      // Unhooked before freeing, since another shared pointer could keep the label alive.
      label->OnPlace = nullptr;
      owner_->FreeLabel(label);
    }
    label_.reset();
    return;
  }
  if (!label && owner_) {
    label = owner_->FindLabel(LabelName());
    if (!label) {
      label = owner_->CreateLabel(LabelName());
      label->SetFocusControl(control_);
      label->SetParent(parent_);
      label->SetVisible(true);
    }
    label_ = label;
    Hook(*label);
  }
  if (!label) return;
  // A new caption places the label through its text-changed call; an
  // adopted label that already has it is placed here.
  const bool same = label->Caption() == caption;
  label->SetCaption(caption);
  if (same && place) place();
}

}  // namespace velor::navi
