// The Qt host of the labels: FontLabelWidget paints a TFontLabel.
#pragma once

#include <QWidget>
#include <memory>

#include "ui/controls/font_label.h"

namespace velor::navi::qt {

class FontLabelWidget : public QWidget {
 public:
  explicit FontLabelWidget(QWidget* parent = nullptr,
                           std::shared_ptr<TFontLabel> model = std::make_shared<TFontLabel>());
  ~FontLabelWidget() override;
  TFontLabel& Model() { return *model_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  // The model's bounds, name, visibility and parent, shown.
  virtual void Sync();

  std::shared_ptr<TFontLabel> model_;
};

}  // namespace velor::navi::qt
