/*
 * Checks a laid-out window for texts that do not fit, controls that overlap and controls that
 * leave its area. ControlFaults() gathers the visible controls with Controls(), passes each to
 * CheckFits(), then compares their rectangles pair by pair in window coordinates. Each finding is
 * a line that starts with NameOf() of a control, and an empty result means that none of these
 * checks failed.
 */
#include "windows/qt/tests/control_faults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <optional>
#include <utility>

#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/objpage/qt/objpage_widget.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_form_scale.h"

namespace velor::navi::qt {
namespace {


QString Plain(QString text) {
  // The ampersand marks a shortcut letter and takes no room of its own: "&Guardar" is measured as
  // "Guardar".
  text.remove(QLatin1Char('&'));
  return text;
}

// isVisibleTo() asks whether the widget would show if the window did, so the hidden pages of a
// stack are left out. A widget without width or height counts as not shown.
bool Shows(const QWidget* w, const QWidget* window) {
  return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// The form's own controls: the visible widgets it placed itself, not the
// insides of Qt's compound widgets nor the containers they sit on.
bool IsContainer(const QWidget* w) {
  // className() gives the nearest class that has its own meta-object, so a subclass without
  // Q_OBJECT goes by the name of its Qt base.
  const std::string name = w->metaObject()->className();
  return name == "QWidget" || name == "QStackedWidget" || name == "QDialog" ||
         (name == "QFrame" && static_cast<const QFrame*>(w)->frameShape() == QFrame::NoFrame);
}

// Walks the children depth first and appends to `out`. Child windows, such as dialogs, are skipped
// together with all they hold.
void Controls(QWidget* parent, QWidget* window, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow() || !Shows(w, window)) continue;
    // A container is replaced by its contents; an empty one, or one that is a ScalesWithForm, is
    // kept as a control itself.
    if (IsContainer(w) && dynamic_cast<ui::qt::ScalesWithForm*>(w) == nullptr &&
        !w->children().isEmpty()) {
      Controls(w, window, out);
      continue;
    }
    out.push_back(w);
    // A group box holds controls of its own under its title.
    if (qobject_cast<QGroupBox*>(w) != nullptr) Controls(w, window, out);
    // The page of the texts window holds the header of its own.
    if (dynamic_cast<ObjectPageWidget*>(w) != nullptr)
      if (auto* header = w->findChild<NewHeaderWidget*>(QString(), Qt::FindDirectChildrenOnly))
        out.push_back(header);
  }
}

// Controls with different parents can be compared only once their places are mapped to the same
// window.
QRect InWindow(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Where a control's text does not fit it, or it is squeezed: one line per
// fault, naming the control.
void CheckFits(QWidget* w, std::vector<std::string>& faults) {
  const QFontMetrics fm = w->fontMetrics();
  const auto fault = [&](const std::string& why) { faults.push_back(NameOf(w) + ": " + why); };
  // The fonts given in design sizes follow the desktop's.
  std::optional<int> design_points;
  if (auto* label = dynamic_cast<FontLabelWidget*>(w)) design_points = label->Model().Font().size;
  if (auto* list = dynamic_cast<OwnerDrawListWidget*>(w)) design_points = list->List().Font().size;
  // Only a header placed directly on the window has its font checked, not one inside a page.
  if (auto* header = dynamic_cast<NewHeaderWidget*>(w); header && header->parentWidget() == w->window())
    design_points = header->Model().Font().size;
  if (auto* edit = dynamic_cast<LinkEditWidget*>(w)) design_points = QFontInfo(edit->font()).pointSize();
  // On a desktop font of 12 points the limit is 9: a font of 8 is a fault, one of 9 is not.
  // Controls of other kinds leave the value unset and skip this check.
  if (design_points && *design_points < 0.75 * QApplication::font().pointSize())
    fault("font of " + std::to_string(*design_points) + " points on a desktop of " +
          std::to_string(QApplication::font().pointSize()));
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      const QRect r = tabs->tabRect(i);
      // QRect::right() is the last pixel inside, so in a bar 200 wide a tab at 150 fits with a
      // width of 50 (right 199) and not with 51.
      if (r.right() >= tabs->width() || r.left() < 0)
        fault("tab " + tabs->tabText(i).toStdString() + " out of the bar");
      if (r.width() < fm.horizontalAdvance(Plain(tabs->tabText(i))))
        fault("tab " + tabs->tabText(i).toStdString() + " cut");
    }
    return;
  }
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    // The style decides where the title goes; this is its rectangle in the box's own coordinates,
    // for the text set in `option`.
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, box);
    if (label.right() >= box->width()) fault("title cut");
    return;
  }
  // Comes before the general button case, since both classes are QAbstractButtons too. Their size
  // hint also counts the indicator beside the caption.
  if (auto* check = qobject_cast<QCheckBox*>(w); check || qobject_cast<QRadioButton*>(w)) {
    if (w->width() < w->sizeHint().width() || w->height() < fm.height())
      fault("caption cut");
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString text = Plain(button->text());
    // A button that shows only an icon has no caption to cut.
    if (text.isEmpty()) return;
    // The caption and a pixel of room each side, inside the frame.
    if (fm.horizontalAdvance(text) + 4 > button->width()) fault("caption cut");
    if (fm.height() > button->height()) fault("caption cut below");
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // A wrapping label can break its text over several lines, so its hint is not taken as the
    // width it needs.
    if (label->text().isEmpty() || label->wordWrap()) return;
    const QSize need = label->sizeHint();
    if (need.width() > label->width() || fm.height() > label->height()) fault("text cut");
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const QMargins m = edit->textMargins();
    // Two pixels are taken off at each side besides the margins: an edit 100 wide with margins of
    // 3 and 3 has room for 90.
    const int room = edit->width() - m.left() - m.right() - 2 * 2;
    if (fm.horizontalAdvance(edit->text()) > room) fault("text cut");
    // Room for a few characters at the least.
    if (room < 5 * fm.averageCharWidth()) fault("squeezed");
    if (fm.height() > edit->height()) fault("text cut below");
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->width() < combo->sizeHint().width()) fault("text cut");
    return;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    // The memo scrolls, so it needs to show just one whole line, not all its text.
    if (memo->viewport()->height() < QFontMetrics(memo->font()).height()) fault("not a line high");
    return;
  }
  if (auto* label = dynamic_cast<FontLabelWidget*>(w)) {
    // The canvas takes the widget's own resolution, so that the caption is measured at the scale
    // of the size it is compared with.
    ui::qt::QtCanvas canvas(w->logicalDpiY());
    const ui::Size need = label->Model().MeasureCaption(canvas);
    if (need.width > w->width() || need.height > w->height()) fault("caption cut");
    return;
  }
  if (auto* list = dynamic_cast<OwnerDrawListWidget*>(w)) {
    if (list->viewport()->height() < list->List().ItemHeight()) fault("not a row high");
    return;
  }
}

// The faults of `window` as its user would meet them: texts cut, controls
// squeezed, and controls that overlap (a group box's title counts as
// covering the rows under it).
}  // namespace

std::vector<std::string> ControlFaults(QWidget& window) {
  std::vector<QWidget*> controls;
  Controls(&window, &window, controls);
  std::vector<std::string> faults;
  for (QWidget* w : controls) CheckFits(w, faults);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect a = InWindow(controls[i], &window);
    if (!window.rect().contains(a)) faults.push_back(NameOf(controls[i]) + ": outside the window");
    // Starting after i compares each pair once and no control with itself.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QRect b = InWindow(controls[j], &window);
      QRect first = a;
      // Controls sit inside a group box, under its title.
      for (auto [box, other] : {std::pair{controls[i], &b}, std::pair{controls[j], &first}}) {
        if (qobject_cast<QGroupBox*>(box) == nullptr) continue;
        const QRect frame = InWindow(box, &window);
        const int title = frame.top() + box->fontMetrics().height();
        // An empty rectangle intersects nothing, which lets the control pass. With a box at y 100
        // and a font 15 high, a control wholly inside from y 115 down is cleared; one at y 110
        // keeps its rectangle and is reported as overlapping the title.
        if (frame.contains(*other) && other->top() >= title) *other = QRect();
      }
      // Neighbours that only touch do not intersect: one ending at pixel 99 and the next starting
      // at 100 pass.
      if (first.intersects(b))
        faults.push_back(NameOf(controls[i]) + " overlaps " + NameOf(controls[j]));
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  // Each line brings its own line break and indent in front, so the result can follow a message
  // directly; no faults give an empty string.
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

std::string NameOf(const QWidget* w) {
  const QString name = w->objectName();
  const QRect g = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  // A button at 2,2 of 60 by 24 reads "btnprint (2,2 60x24)".
  return (name.isEmpty() ? std::string(w->metaObject()->className()) : name.toStdString()) + " (" +
         std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height()) + ")";
}

}  // namespace velor::navi::qt
