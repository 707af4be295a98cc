// The search-results and duties windows until their real forms replace
// them: "FBusquedas" holds the program's description search and a status
// line; "FDerechos" shows no duties and sends note documents straight to the
// note viewer.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tariff/search.h"
#include "windows/app_windows.h"

namespace velor::navi::qt {

class TFBusquedas : public QWidget, public ResultsView {
 public:
  TFBusquedas();
  tariff::TCustomSearch& Search() override { return search_; }
  void SetReturnCode(const char* key) override;
  void SetReturnOnClose(bool on) override { return_on_close_ = on; }
  void SetStatusText(std::string_view text) override;
  void ShowResults() override {}
  void RunChange() override {}
  void RefreshList() override {}
  void Deactivate() override {}
  void Show() override { show(); }
  void Close() override { close(); }
  bool Visible() const override { return isVisible(); }

  const std::string& StatusText() const { return status_; }

 private:
  tariff::TDBSearch search_;
  tariff::TCodeKey return_code_ = {};
  bool return_on_close_ = false;
  std::string status_;
  QLabel* status_label_;
};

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
