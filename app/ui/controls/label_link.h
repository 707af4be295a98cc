// The caption label a control keeps beside it (TLinkEdit, TListBoxEx): the
// label belongs to the control's owner (the form), never to the control;
// the control creates it, adopts one the form already holds under its name
// ("Label" + the control's name), renames and moves it with itself, frees it
// only when its caption is set empty, and forgets it when the form removes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/controls/font_label.h"

namespace velor::navi {

// What owns the labels: the form. A label removed by the owner is released
// here, so every link that holds it forgets it.
class TLabelOwner {
 public:
  virtual ~TLabelOwner() = default;
  // The owner's label with this name, or nullptr.
  virtual std::shared_ptr<TLinkLabel> FindLabel(std::string_view name) = 0;
  // A new label of the owner with this name.
  virtual std::shared_ptr<TLinkLabel> CreateLabel(std::string_view name) = 0;
  // Frees one of the owner's labels.
  virtual void FreeLabel(const std::shared_ptr<TLinkLabel>& label) = 0;
};

class TLabelLink {
 public:
  // `control` becomes a new label's focus control; neither is owned.
  TLabelLink(TLabelOwner* owner, foundation::TFocusTarget* control)
      : owner_(owner), control_(control) {}
  // The label stays with its owner; it stops calling back here.
  ~TLabelLink();
  TLabelLink(const TLabelLink&) = delete;
  TLabelLink& operator=(const TLabelLink&) = delete;

  // "Label" followed by the control's name.
  std::string LabelName() const { return "Label" + control_name_; }
  const std::string& ControlName() const { return control_name_; }
  // Renames the label with the control.
  void SetControlName(std::string name);
  // Moves the label to the control's new parent.
  void SetParent(const void* parent);

  // The caption of the label, empty without one.
  std::string Caption() const;
  // Empty: frees the label. Else: the label's caption; without a label, one
  // the owner holds under LabelName is adopted, or a new one is created
  // (focus control the control, parent the control's, visible). `place`
  // runs after the caption is set, and again whenever the label's font or
  // text changes.
  void SetCaption(std::string_view caption);

  // The label, nullptr when there is none (never made, freed, or removed
  // by its owner).
  TLinkLabel* Label() const { return label_.lock().get(); }

  // Runs the control's placing of the label.
  std::function<void()> place;

 private:
  void Hook(TLinkLabel& label);

  TLabelOwner* owner_;
  foundation::TFocusTarget* control_;
  std::string control_name_;
  const void* parent_ = nullptr;
  std::weak_ptr<TLinkLabel> label_;
};

}  // namespace velor::navi
