// The Qt host of the labels: FontLabelWidget paints a TFontLabel.
#pragma once

#include <QWidget>
#include <memory>

#include "ui/controls/font_label.h"
#include "ui/qt/qt_form_scale.h"

namespace velor::navi::qt {

class FontLabelWidget : public QWidget, public ui::qt::ScalesWithForm {
 public:
  explicit FontLabelWidget(QWidget* parent = nullptr,
                           std::shared_ptr<TFontLabel> model = std::make_shared<TFontLabel>());
  ~FontLabelWidget() override;
  TFontLabel& Model() { return *model_; }
  // The model takes the place the form's scaling gave the label, and its
  // design font scaled.
  void ScaleWithForm(const ui::qt::FormScale& scale) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  // The model's bounds, name, visibility and parent, shown.
  virtual void Sync();

  std::shared_ptr<TFontLabel> model_;
};

}  // namespace velor::navi::qt
