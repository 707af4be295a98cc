// TFBusquedas: the search-results window ("FBusquedas"): the page of the
// word search's codes ("DBPage") with its title header and the status
// line, over the Qt-free ResultsWindow. Created once with the other windows
// and kept hidden between uses; its placement is kept under "PartidasFind".
#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

#include "ui/controls/qt/control_widgets.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "windows/app_windows.h"
#include "windows/results_window.h"

namespace velor::navi::qt {

class TMainForm;

class TFBusquedas : public QWidget, public ResultsView {
 public:
  explicit TFBusquedas(TMainForm& main);
  ~TFBusquedas() override;

  ResultsWindow& Logic() { return *logic_; }
  ObjectPageWidget* DBPage() const { return page_; }
  NewHeaderWidget* Header() const { return header_; }
  QString StatusText() const { return status_->text(); }

  // ResultsView.
  tariff::TCustomSearch& Search() override { return logic_->Search(); }
  void SetReturnCode(const char* key) override { logic_->SetReturnCode(key); }
  void SetReturnOnClose(bool on) override { logic_->SetReturnOnClose(on); }
  void SetStatusText(std::string_view text) override;
  void ShowResults() override { logic_->ShowResults(); }
  void RunChange() override { logic_->RunChange(); }
  void RefreshList() override { logic_->RefreshList(); }
  void Deactivate() override { logic_->Deactivate(); }
  void Show() override;
  // Closing a hidden window does nothing: its close steps belong to a list
  // the user saw.
  void Close() override;
  bool Visible() const override { return isVisible(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Choose();

  TMainForm& main_;
  ObjectPageWidget* page_;
  NewHeaderWidget* header_;
  QLabel* status_;
  std::unique_ptr<ResultsWindow> logic_;
};

}  // namespace velor::navi::qt
