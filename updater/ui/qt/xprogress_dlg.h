// Dialog 101, "Velor - Actualizador": animation, status line, counter, bar
// and Cancelar, fixed in size. It shows what XProgressModel holds at each
// Refresh; Cancelar, Esc and the close button all go to the seam's cancel
// (which asks, or only logs while cancelling is off).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/progress_model.h"

namespace velor::updater::gui {

// The animations 104 (start), 106 (backup), 111 (extraction): the
// project's own drawings, played by id; 0 shows nothing.
class XAnimation : public QWidget {
 public:
  explicit XAnimation(QWidget* parent);
  void Play(int id);
  int Playing() const { return id_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QTimer timer_;
  int id_ = 0;
  int frame_ = 0;
};

class XProgressDlg : public QDialog {
 public:
  XProgressDlg(const XProgressModel* model, std::function<void()> on_cancel);
  void Refresh();
  // Ends the window for good (no cancel question on the way out).
  void End();

 protected:
  void reject() override;  // Esc
  void closeEvent(QCloseEvent* e) override;

 private:
  const XProgressModel* model_;
  std::function<void()> on_cancel_;
  XAnimation* animation_;
  QLabel* status_;
  QLabel* counter_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool ending_ = false;
};

}  // namespace velor::updater::gui
