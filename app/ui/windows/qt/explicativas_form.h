// TFExplicativas: the explanatory-notes search window ("FExplicativas"):
// the tool bar with btnPartidas and btnNotas, the status panel StatusBar and
// the page DBPage with its header Header ("Código", "Descripción") and its
// pop-up menu; over the Qt-free ExplicativasWindow.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "ui/controls/qt/control_widgets.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "windows/explicativas.h"

namespace velor::navi::qt {

class TFExplicativas : public QWidget, public ExplicativasView {
 public:
  // `host` reaches the other windows and outlives the window; the window
  // is placed below `main` (the main window) when given.
  explicit TFExplicativas(ExplicativasHost& host, QWidget* main = nullptr);
  ~TFExplicativas() override;

  // ExplicativasView.
  ExplicativasWindow& Logic() override { return *logic_; }
  void ShowRestored() override;
  void Close() override { close(); }
  bool Visible() const override { return isVisible(); }

  ObjectPageWidget* DBPage() const { return page_; }
  NewHeaderWidget* Header() const { return header_; }
  QLabel* StatusBar() const { return status_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SyncStatus();
  void Resized();

  ObjectPageWidget* page_;
  NewHeaderWidget* header_;
  QLabel* status_;
  QMenu* popup_;
  std::unique_ptr<ExplicativasWindow> logic_;
};

}  // namespace velor::navi::qt
