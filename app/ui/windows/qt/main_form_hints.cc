// The application's hints: shown only for an enabled control; while the
// "Hint" setting is off, a window with a "StatusBar" panel shows the hint
// there, after a blank, instead of as a floating hint. Floating hints come up
// at once, stay five seconds, and a label's hint sits half a cursor lower so
// that the cursor does not cover it.
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QToolTip>

#include "ui/mainsettings.h"
#include "windows/qt/main_form.h"

namespace velor::navi::qt {
namespace {

constexpr int kHintHideMs = 5000;
// The height of the pointer's image on the desktops we know (X11 and Wayland
// themes draw it 24 to 32 pixels high); Qt does not report it.
constexpr int kCursorHeight = 32;

// The application style with no pause before a hint.
class HintStyle : public QProxyStyle {
 public:
  explicit HintStyle(const QString& base) : QProxyStyle(base) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class HintHook : public QObject {
 public:
  explicit HintHook(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (!control->isEnabled()) return true;
    if (control->toolTip().isEmpty()) return false;
    if (MainSettings().HintFloating) {
      QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
      if (qobject_cast<QLabel*>(control) != nullptr) at.ry() += kCursorHeight / 2;
      QToolTip::showText(at, control->toolTip(), control, {}, kHintHideMs);
      return true;
    }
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
  if (dynamic_cast<HintStyle*>(QApplication::style()) == nullptr)
    QApplication::setStyle(new HintStyle(QApplication::style()->name()));
}

}  // namespace velor::navi::qt
