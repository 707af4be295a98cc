// TFReconstruccion: the reconstruction window: the headings above the texts
// window's code on a page under a "Código" / "Descripción" header, with a
// print button. Shown modally by ReconstClick; Esc closes it.
#pragma once

#include <QDialog>
#include <QToolButton>
#include <functional>

#include "ui/controls/qt/control_widgets.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/objpage/qt/objpage_widget.h"

namespace velor::navi::qt {

class TFReconstruccion : public QDialog {
 public:
  // `source` (filled, not owned) is the page's source; `main` is the main
  // window the window is placed below.
  TFReconstruccion(TDBPageReconstruccion& source, QWidget* main);
  ~TFReconstruccion() override;

  ObjectPageWidget* Page() const { return page_; }
  NewHeaderWidget* Header() const { return header_; }
  QToolButton* PrintButton() const { return btnprint_; }
  // Whether printing skips its question ("NoAskToPrint"); unset: asks.
  std::function<bool()> NoAskToPrint;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void Measure();
  void btnprintClick();

  TDBPageReconstruccion& source_;
  ObjectPageWidget* page_ = nullptr;
  NewHeaderWidget* header_ = nullptr;
  QToolButton* btnprint_ = nullptr;
};

}  // namespace velor::navi::qt
