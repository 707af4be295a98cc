// The application's hints: shown only for an enabled control; while the
// "Hint" setting is off, a window with a "StatusBar" panel shows the hint
// there, after a blank, instead of as a floating hint.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include "ui/mainsettings.h"
#include "windows/qt/main_form.h"

namespace velor::navi::qt {
namespace {

class HintHook : public QObject {
 public:
  explicit HintHook(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (!control->isEnabled()) return true;
    if (MainSettings().HintFloating || control->toolTip().isEmpty()) return false;
    auto* bar = control->window()->findChild<QLabel*>("StatusBar");
    if (bar == nullptr) return false;
    bar->setText(" " + control->toolTip());
    return true;
  }
};

}  // namespace

void TMainForm::WireHints() {
  // A child of the window: it leaves the application's filters with it.
  qApp->installEventFilter(new HintHook(this));
}

}  // namespace velor::navi::qt
