// LabelEffectWidget: the Qt host of a TLabelEffect; it paints the model
// through the canvas and takes its bounds, sizing itself on font changes
// when the model auto-sizes.
#pragma once

#include <functional>

#include <QWidget>

#include "ui/controls/label_effect.h"

namespace velor::navi::qt {

class LabelEffectWidget : public QWidget {
 public:
  // `setup`, when given, sets the model up before it is first measured, so
  // the label realises only the font it shows, not the default one too.
  explicit LabelEffectWidget(QWidget* parent = nullptr,
                             const std::function<void(TLabelEffect&)>& setup = {});
  ~LabelEffectWidget() override;
  TLabelEffect& Model() { return model_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Sync();

  TLabelEffect model_;
  bool syncing_ = false;
};

}  // namespace velor::navi::qt
