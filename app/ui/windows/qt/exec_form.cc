/*
 * Builds a frameless notice sized to its two labels and centred on the primary screen, which
 * ShowNow puts up and paints without waiting for the caller's event loop.
 */
#include "windows/qt/exec_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "ui/qt/qt_convert.h"

namespace velor::navi::qt {

TExecForm::TExecForm() : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ExecForm"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  outer->addWidget(panel);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(32, 20, 32, 20);
  rows->setSpacing(12);
  auto* title =
      new QLabel(ui::qt::FromAnsi(codepage::Ansi("Ejecutando programa de actualización")), panel);
  title->setObjectName(QStringLiteral("Label1"));
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  title->setFont(bold);
  title->setAlignment(Qt::AlignCenter);
  auto* wait = new QLabel(QStringLiteral("Por favor espere..."), panel);
  wait->setObjectName(QStringLiteral("Label2"));
  wait->setAlignment(Qt::AlignCenter);
  rows->addWidget(title);
  rows->addWidget(wait);
  // The size must be settled here, since the centring below reads width() and height().
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // On an area 1920 wide starting at 0, a notice 400 wide goes to x = (1920 - 400) / 2 = 760.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void TExecForm::ShowNow() {
  show();
  repaint();
  // This also runs whatever other events are queued, so handlers elsewhere may run before ShowNow
  // returns.
  QApplication::processEvents();
}

}  // namespace velor::navi::qt
