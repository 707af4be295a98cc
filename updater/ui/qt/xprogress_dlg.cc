/*
 * Shows a running update from a progress model that it only reads, and draws the small animation
 * that goes with it. Nothing here polls the model: the controls change when the owner calls
 * Refresh, which copies the model's values into them. Only the animation runs on a timer of its
 * own. Requests to cancel are passed to the owner's callback, which decides what follows.
 */
#include "ui/qt/xprogress_dlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "codepage/codepage.h"
#include "ui/dialog_templates.h"
#include "ui/qt/dialog_font.h"

namespace velor::updater::gui {

XAnimation::XAnimation(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(120);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    // Twelve frames at 120 ms make a loop of 1.44 seconds.
    frame_ = (frame_ + 1) % 12;
    update();
  });
}

void XAnimation::Play(int id) {
  // Refresh calls this every time, so the same id must not start the animation over.
  if (id == id_) return;
  id_ = id;
  frame_ = 0;
  if (id)
    timer_.start();
  else
    timer_.stop();
  update();
}

void XAnimation::paintEvent(QPaintEvent*) {
  if (!id_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int h = height(), w = width();
  const int box = std::min(h - 4, 28);
  // A source on the left, a target on the right, pages travelling between.
  const QColor source = id_ == kAnimStart ? QColor(40, 110, 190)    // the server
                        : id_ == kAnimBackup ? QColor(200, 150, 40)  // the installed files
                                             : QColor(120, 120, 120);  // the archive
  const QColor target = id_ == kAnimBackup ? QColor(120, 120, 120) : QColor(200, 150, 40);
  p.setPen(Qt::black);
  p.setBrush(source);
  if (id_ == kAnimStart)
    p.drawEllipse(QRect(8, (h - box) / 2, box, box));
  else
    p.drawRect(QRect(8, (h - box) / 2, box, box));
  p.setBrush(target);
  p.drawRect(QRect(w - 8 - box, (h - box) / 2 + 4, box, box - 8));
  const int travel = w - 16 - 2 * box;
  p.setBrush(Qt::white);
  for (int k = 0; k < 2; ++k) {
    const int step = (frame_ + k * 6) % 12;
    // With a width of 200 and a box of 28, travel is 128; at frame 3 the first page stands at 8 +
    // 28 + 32 = 68 and the second, half a loop ahead, at 132.
    const int x = 8 + box + travel * step / 12;
    p.drawRect(QRect(x, h / 2 - 6, 10, 12));
  }
}

// The model is held by pointer and not owned, so it must outlive the dialog; the callback must not
// be empty, as it is called untested.
XProgressDlg::XProgressDlg(const XProgressModel* model, std::function<void()> on_cancel)
    : model_(model), on_cancel_(std::move(on_cancel)) {
  DialogFont df;
  setFont(df.qfont);
  setObjectName("101");
  setWindowTitle("Velor - Actualizador");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(df.Units(0, 0, kProgressWidth, kProgressHeight).size());
  animation_ = new XAnimation(this);
  status_ = new QLabel(this);
  counter_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->hide();
  cancel_ = new QPushButton("Cancelar", this);
  cancel_->setDefault(true);
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { on_cancel_(); });
  for (const DialogControl& c : kProgressControls) {
    QWidget* w = nullptr;
    switch (c.id) {
      case kIdAnimation: w = animation_; break;
      case kIdStatus: w = status_; break;
      case kIdCounter: w = counter_; break;
      case kIdBar: w = bar_; break;
      case kIdCancel: w = cancel_; break;
      default:
        // The captions have no field of their own and are told apart by their row in the template.
        w = new QLabel(c.y == 44 ? "Estado:" : "Completado:", this);
        break;
    }
    w->setGeometry(df.Units(c));
    if (c.id != -1) MarkControl(w, c.id);
  }
}

void XProgressDlg::Refresh() {
  status_->setText(QString::fromStdString(codepage::OutsideToUtf8(model_->status())));
  counter_->setText(QString::fromStdString(model_->counter()));
  bar_->setVisible(model_->bar_shown());
  // The range goes first, because QProgressBar ignores a value outside the range it has.
  bar_->setRange(0, model_->bar_max());
  bar_->setValue(model_->bar_pos());
  cancel_->setEnabled(model_->cancel_enabled());
  animation_->Play(model_->animation());
}

void XProgressDlg::End() {
  ending_ = true;
  animation_->Play(0);
  close();
}

// The base reject is not called, so Esc alone does not hide the window.
void XProgressDlg::reject() {
  if (!ending_) on_cancel_();
}

void XProgressDlg::closeEvent(QCloseEvent* e) {
  if (ending_) {
    QDialog::closeEvent(e);
    return;
  }
  // The close button is Cancel: the seam decides whether the window ends.
  e->ignore();
  on_cancel_();
}

}  // namespace velor::updater::gui
