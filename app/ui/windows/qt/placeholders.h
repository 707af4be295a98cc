// The duties window until its real form replaces it: "FDerechos" shows no
// duties and sends note documents straight to the note viewer.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tariff/codekey.h"
#include "windows/app_windows.h"

namespace velor::navi::qt {

class DutiesPlaceholder : public QWidget, public DutiesView {
 public:
  // `show_note` shows a note document in the note viewer.
  explicit DutiesPlaceholder(std::function<void(const std::string&, const std::string&)> show_note);
  bool Visible() const override { return isVisible(); }
  bool Active() const override { return isActiveWindow(); }
  void Show() override { show(); }
  void ShowCode(const char* key) override;
  void Close() override { close(); }
  void PostClose() override;
  void SetCanaryMode(bool on) override { canary_ = on; }
  bool CanaryMode() const override { return canary_; }
  bool TariffButtonEnabled() const override { return false; }
  void ClickTariffButton() override {}
  void Previous() override {}
  void Next() override {}
  void ShowNoteDocument(const std::string& title, const std::string& html) override;
  void ClickReport() override {}

  const std::string& ShownCode() const { return shown_; }

 private:
  std::function<void(const std::string&, const std::string&)> show_note_;
  bool canary_ = true;
  std::string shown_;
  QLabel* label_;
};

}  // namespace velor::navi::qt
