// A label owner that keeps its labels in memory: the form the label tests
// give their controls.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/label_link.h"

namespace velor::navi::test {

class TLabelStore : public TLabelOwner {
 public:
  std::shared_ptr<TLinkLabel> FindLabel(std::string_view name) override {
    for (const auto& label : labels_)
      if (label->Name() == name) return label;
    return nullptr;
  }
  std::shared_ptr<TLinkLabel> CreateLabel(std::string_view name) override {
    auto label = std::make_shared<TLinkLabel>();
    label->SetName(std::string(name));
    labels_.push_back(label);
    return label;
  }
  void FreeLabel(const std::shared_ptr<TLinkLabel>& label) override {
    labels_.erase(std::remove(labels_.begin(), labels_.end(), label), labels_.end());
  }
  // A label created elsewhere on the form (it may be adopted).
  void Add(std::shared_ptr<TLinkLabel> label) { labels_.push_back(std::move(label)); }
  const std::vector<std::shared_ptr<TLinkLabel>>& Labels() const { return labels_; }

 private:
  std::vector<std::shared_ptr<TLinkLabel>> labels_;
};

}  // namespace velor::navi::test
