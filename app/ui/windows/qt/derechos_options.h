// The duties window (TFDerechos) as the configuration dialog reaches it:
// its origin tabs, CEE flag, Transfer button and active control.
#pragma once

#include <QPointer>
#include <QWidget>

#include "windows/config_targets.h"
#include "windows/qt/derechos_form.h"

namespace velor::navi::qt {

class DerechosOptions : public DutiesOptionsView {
 public:
  // `form` outlives the object.
  explicit DerechosOptions(TFDerechos& form);

  bool TransferMode() const override;
  OriginTabs& Origins() override { return form_.Logic().Tabs(); }
  // The tab strip follows the model; a new current tab shows its rows.
  void OriginsChanged() override;
  bool CeeVisible() const override { return form_.Logic().CeeVisible(); }
  void SetCeeVisible(bool on) override { form_.Logic().SetCeeVisible(on); }
  void RefreshOriginTab() override;
  void SaveActiveControl() override;
  void RestoreActiveControl() override;
  // The window's status panel and height follow the hint mode.
  void ApplyHintMode(bool floating) override { form_.ApplyHintMode(floating); }

 private:
  TFDerechos& form_;
  int shown_tab_;
  QPointer<QWidget> active_;
};

}  // namespace velor::navi::qt
