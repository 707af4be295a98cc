// The search-results window until its real form replaces it: "FBusquedas"
// holds the program's description search and a status line.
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

}  // namespace velor::navi::qt
