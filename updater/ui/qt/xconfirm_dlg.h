// Dialog 113, "Confirmación de actualizaciones": the component tree with
// its ticks, the details of the current line and Aceptar / Cancelar, in a
// resizable window whose controls follow the layout manager's rules. A
// control that program code moves or sizes keeps that place as its initial
// one: the dialog watches its controls' moves outside a layout pass.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <memory>

#include "state.h"
#include "ui/confirm_model.h"
#include "ui/layout.h"

namespace velor::updater::gui {

class XNoFlickTree;
class XTreeList;

class XConfirmDlg : public QDialog {
 public:
  explicit XConfirmDlg(XUpdaterState* state, QWidget* owner = nullptr);
  ~XConfirmDlg() override;

  XConfirmModel& Model() { return model_; }
  XTreeList* Tree() { return tree_; }
  // The rectangles the layout gave each control in the last pass, in rule
  // order (for tests).
  const XLayoutManager& Layout() const { return *layout_; }
  // The no-flicker records of the dialog and its controls.
  const XNoFlickTree& NoFlick() const { return *noflick_; }

 protected:
  void accept() override;
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FillRows();
  void ShowDetails();
  void ApplyLayout();

  XConfirmModel model_;
  std::unique_ptr<XLayoutManager> layout_;
  std::unique_ptr<XNoFlickTree> noflick_;
  XTreeList* tree_;
  QPlainTextEdit* details_;
};

}  // namespace velor::updater::gui
