/*
 * Mirrors a widget tree as window records and runs the attach table over them. The constructor
 * reads the tree once, describing each widget by class and style and linking its record to those
 * of its children. Apply then works on the records from the root and copies the outcome back to
 * the widgets as a property. Widgets added after the constructor have no record, and those it read
 * must still exist when Apply runs.
 */
#include "ui/qt/noflick_tree.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVariant>

namespace velor::updater::gui {

namespace {

constexpr unsigned kBsAutoCheckBox = 0x03, kBsAutoRadioButton = 0x09;

unsigned LabelStyle(const QLabel* l) {
  // A picture decides the type before the alignment is looked at, so a centred label with a pixmap
  // counts as a bitmap.
  if (!l->pixmap().isNull()) return kSsBitmap;
  const Qt::Alignment a = l->alignment();
  if (a & Qt::AlignHCenter) return kSsCenter;
  if (a & Qt::AlignRight) return kSsRight;
  return kSsLeft;
}

}  // namespace

void XNoFlickDescribe(const QWidget* w, std::string* cls, unsigned* style) {
  *style = 0;
  // The order of the tests matters, because a cast also accepts derived classes. Labels, text
  // edits and the item views all derive from QFrame, so the frame shape is tested after them;
  // otherwise a label with a line shape would pass for an etched line.
  if (qobject_cast<const QDialog*>(w)) {
    *cls = "#32770";
  } else if (qobject_cast<const QGroupBox*>(w)) {
    *cls = "Button";
    *style = kBsGroupBox;
  } else if (qobject_cast<const QAbstractButton*>(w)) {
    *cls = "Button";
    *style = qobject_cast<const QCheckBox*>(w)      ? kBsAutoCheckBox
             : qobject_cast<const QRadioButton*>(w) ? kBsAutoRadioButton
                                                    : 0;
  } else if (auto* l = qobject_cast<const QLabel*>(w)) {
    *cls = "Static";
    *style = LabelStyle(l);
  } else if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) {
    *cls = "Edit";
    *style = kEsMultiline;
  } else if (qobject_cast<const QLineEdit*>(w)) {
    *cls = "Edit";
  } else if (qobject_cast<const QProgressBar*>(w)) {
    *cls = "msctls_progress32";
  } else if (qobject_cast<const QStatusBar*>(w)) {
    *cls = "msctls_statusbar32";
  } else if (qobject_cast<const QToolBar*>(w)) {
    *cls = "ToolbarWindow32";
  } else if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabWidget*>(w)) {
    *cls = "SysTabControl32";
  } else if (qobject_cast<const QHeaderView*>(w)) {
    *cls = "SysHeader32";
  } else if (qobject_cast<const QTreeView*>(w)) {
    *cls = "SysTreeView32";
  } else if (qobject_cast<const QListView*>(w) || qobject_cast<const QTableView*>(w)) {
    *cls = "SysListView32";
  } else if (auto* f = qobject_cast<const QFrame*>(w); f && f->frameShape() == QFrame::HLine) {
    *cls = "Static";
    *style = kSsEtchedHorz;
  } else if (f && f->frameShape() == QFrame::VLine) {
    *cls = "Static";
    *style = kSsEtchedVert;
  } else {
    // A control of our own keeps its class name (the tree list's is its
    // object name); others their Qt class.
    *cls = w->objectName() == "VelorTreeListWndClass" ? "VelorTreeListWndClass" : w->metaObject()->className();
  }
  // The property replaces the whole style worked out above and is not merged with it. Testing for
  // validity lets an explicit 0 count as a style.
  const QVariant own = w->property("velorStyle");
  if (own.isValid()) *style = own.toUInt();
}

XNoFlickTree::XNoFlickTree(QWidget* root) { root_ = Read(root); }

XNoFlickWindow* XNoFlickTree::Read(QWidget* w) {
  auto node = std::make_unique<XNoFlickWindow>();
  XNoFlickDescribe(w, &node->cls, &node->style);
  node->topLevel = w->isWindow();
  // Direct children only, as Read recurses by itself. A full search would list a grandchild under
  // several parents and read it again, and the second record would free the first while a parent
  // still points to it.
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    node->children.push_back(Read(child));
  XNoFlickWindow* raw = node.get();
  // The map owns the record; moving the unique_ptr leaves the record's address unchanged, so the
  // raw pointers in `children` and root_ hold as long as the map does.
  windows_[w] = std::move(node);
  return raw;
}

int XNoFlickTree::Apply(int flags) {
  const int count = XNoFlickApply(root_, flags);
  // An invalid QVariant removes a dynamic property, so a detached widget loses its mark. The loop
  // also runs when the count is -1, which keeps the properties in step with the records.
  for (auto& [widget, window] : windows_)
    widget->setProperty("XNOFLICK_PROPERTY", window->record ? QVariant(window->record->kind) : QVariant());
  return count;
}

const XNoFlickWindow* XNoFlickTree::Find(const QWidget* w) const {
  auto it = windows_.find(const_cast<QWidget*>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

}  // namespace velor::updater::gui
