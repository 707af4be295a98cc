/*
 * Keeps the ownership tree of components consistent and supplies the defaults for copying and text
 * output. Insert and Remove change an owner's list and a child's back pointer together, then send
 * a notification that passes down the tree. Deleting an owner frees its children, last first,
 * before it leaves its own owner.
 */
#include "foundation/object.h"

#include <algorithm>

#include "foundation/exceptions.h"

namespace velor::foundation {

bool TObject::GetObjectText(const char*& text, std::uint32_t& length) const {
  text = nullptr;
  length = 0;
  return false;
}

void TPersistent::Assign(const TPersistent& source) {
  source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError(AssignErrorMessage(ClassName(), dest.ClassName()));
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->Insert(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) owner_->Remove(this);
}

// Re-reads back() on each pass, so components that children add or remove while being freed are
// still handled.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // The child's destructor removes it from this list; drop it here first
    // so that a child which fails to do so cannot be freed twice.
    components_.pop_back();
    last->owner_ = nullptr;
    // Sent while the child is whole; Remove, called from ~TComponent, announces one whose derived
    // part is gone.
    Notification(last, Operation::Remove);
    delete last;
  }
}

void TComponent::Notification(TComponent* component, Operation operation) {
  for (TComponent* c : components_) c->Notification(component, operation);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, Operation::Insert);
}

void TComponent::Remove(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
  Notification(component, Operation::Remove);
}

TComponent& ApplicationRoot() {
  static TComponent root(nullptr);
  return root;
}

}  // namespace velor::foundation
