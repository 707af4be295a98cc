/*
 * Keeps the cancel mark as a dynamic property of the button itself, so no list of marked buttons
 * has to be kept in step, and finds a window's buttons by searching the push buttons below
 * w->window().
 */
#include "ui/controls/qt/window_buttons.h"

#include <QPointer>
#include <QVariant>

namespace velor::navi::qt {

namespace {
constexpr char kCancelMark[] = "velorCancelButton";

bool Usable(const QPushButton* b) {
  // isVisibleTo the window, so a button also counts while the window itself is not shown.
  return b->isVisibleTo(b->window()) && b->isEnabled();
}
}  // namespace

void MarkCancelButton(QPushButton* button, bool on) {
  if (button) button->setProperty(kCancelMark, on);
}

bool IsCancelButton(const QPushButton* button) {
  return button && button->property(kCancelMark).toBool();
}

QPushButton* CancelButtonOf(QWidget* w) {
  if (!w) return nullptr;
  for (QPushButton* b : w->window()->findChildren<QPushButton*>())
    if (IsCancelButton(b) && Usable(b)) return b;
  return nullptr;
}

int ClickDefaultButtons(QWidget* w) {
  if (!w) return 0;
  // Collected first: a click may close the window or change its buttons.
  QList<QPointer<QPushButton>> defaults;
  for (QPushButton* b : w->window()->findChildren<QPushButton*>())
    if (b->isDefault() && Usable(b)) defaults.append(b);
  int clicked = 0;
  // A button that an earlier click deleted leaves a null QPointer, and is neither clicked nor
  // counted.
  for (const QPointer<QPushButton>& b : defaults)
    if (b) {
      b->click();
      ++clicked;
    }
  return clicked;
}

}  // namespace velor::navi::qt
