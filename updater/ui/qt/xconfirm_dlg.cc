/*
 * Builds the window in which the user picks updates, and keeps its tree and details box in step
 * with the confirm model, which holds the lines, ticks and outcome. The constructor creates the
 * controls, places them from a template table, hands their rectangles to the layout manager and
 * only then connects the tree. A tick or a new selection goes into the model first, and the view
 * is then refilled from it. Accepting or refusing tells the model before the base dialog ends.
 */
#include "ui/qt/xconfirm_dlg.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

#include "codepage/codepage.h"
#include "ui/dialog_templates.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/noflick_tree.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/xtree_list.h"

namespace velor::updater::gui {

namespace {

QString Shown(const std::string& outside) {
  QString text = QString::fromStdString(codepage::OutsideToUtf8(outside));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

XConfirmDlg::XConfirmDlg(XUpdaterState* state, QWidget* owner)
    : QDialog(owner), model_(state) {
  DialogFont df;
  setFont(df.qfont);
  setObjectName("113");
  setWindowTitle(QString::fromUtf8("Confirmación de actualizaciones"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(df.Units(0, 0, kConfirmWidth, kConfirmHeight).size());

  auto* icon = new QLabel(this);
  const int icon_size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon_size));
  icon->setProperty("velorStyle", kSsIcon);
  auto* text = new QLabel(QString::fromUtf8(
                              "Componentes disponibles para actualizar.\nPor favor confirme la "
                              "selección de los componentes que desee actualizar."),
                          this);
  text->setWordWrap(true);
  tree_ = new XTreeList(this);
  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  details_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* ok = new QPushButton("&Aceptar", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancelar", this);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  const QRect client = rect();
  layout_ = std::make_unique<XLayoutManager>(velor::ui::qt::FromQRect(client));
  for (const DialogControl& c : kConfirmControls) {
    // Any id not tested here ends up as the cancel button, so a new entry in the table needs its
    // own case.
    QWidget* w = c.id == kIdIcon       ? static_cast<QWidget*>(icon)
                 : c.id == kIdText     ? text
                 : c.id == kIdTreeList ? static_cast<QWidget*>(tree_)
                 : c.id == kIdDetails  ? static_cast<QWidget*>(details_)
                 : c.id == kIdLine     ? static_cast<QWidget*>(line)
                 : c.id == kIdAccept   ? static_cast<QWidget*>(ok)
                                       : static_cast<QWidget*>(cancel);
    w->setGeometry(df.Units(c));
    MarkControl(w, c.id);
  }
  // Runs after every control has been placed and marked: the rectangle handed over is the one the
  // template gave, and each rule must name a control that FindControl can return, as the result is
  // used at once.
  for (const XLayoutItem& item : ConfirmDialogRules()) {
    QWidget* w = FindControl(this, item.control);
    layout_->Add(item, velor::ui::qt::FromQRect(w->geometry()));
    w->installEventFilter(this);
  }

  noflick_ = std::make_unique<XNoFlickTree>(this);
  noflick_->Apply(7);

  // Rows go in before Relayout, which limits the scroll position by the number of rows.
  FillRows();
  tree_->Relayout();
  tree_->on_check = [this](int line, bool ticked) {
    // Posted, as the tree view reports after it has flipped the image.
    QTimer::singleShot(0, this, [this, line, ticked] {
      // The model settles the ticks: FillRows writes them all back, over the flip the tree has
      // already made.
      model_.CheckChanged(line, ticked);
      FillRows();
    });
  };
  tree_->on_select = [this](int line) {
    model_.SetCurrent(line);
    ShowDetails();
  };
  // Setting the line through the tree also runs on_select. ShowDetails still follows, since
  // SetCurrent returns without a callback when the index is outside the rows, as in an empty list.
  tree_->SetCurrent(model_.Current());
  ShowDetails();
  tree_->setFocus();
}

XConfirmDlg::~XConfirmDlg() = default;

void XConfirmDlg::FillRows() {
  auto& rows = tree_->Model().Rows();
  rows.resize(model_.Lines().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ConfirmLine& l = model_.Lines()[i];
    // The canvas draws Windows-1252 bytes.
    rows[i].texts[0] = codepage::OutsideToAnsi(l.text);
    rows[i].texts[1] = l.version;
    rows[i].texts[2] = l.date;
    rows[i].depth = l.depth;
    rows[i].ticked = l.ticked;
    rows[i].grey = l.grey;
    rows[i].has_children = i + 1 < rows.size() && model_.Lines()[i + 1].parent == static_cast<int>(i);
  }
  tree_->update();
}

void XConfirmDlg::ShowDetails() {
  details_->setPlainText(Shown(model_.Details()));
}

// The window closes either way. When the model's Accept gives false the result is Rejected,
// reached through the base class so that Refuse is not run as well.
void XConfirmDlg::accept() {
  if (model_.Accept())
    QDialog::accept();
  else
    QDialog::reject();
}

// QDialog sends Esc and the close button here too, so each of them counts as a refusal.
void XConfirmDlg::reject() {
  model_.Refuse();
  QDialog::reject();
}

void XConfirmDlg::ApplyLayout() {
  // Resize events can come before the constructor has made both helpers, and a minimized window
  // has no useful size to lay out for.
  if (!layout_ || !noflick_ || isMinimized()) return;
  // The overlap test leaves out the controls with the clip-siblings mark.
  for (XLayoutRule& rule : layout_->Rules()) {
    const XNoFlickWindow* w = noflick_->Find(FindControl(this, rule.item.control));
    rule.clip_siblings = w && (w->style & kWsClipSiblings);
  }
  layout_->Apply(velor::ui::qt::FromQRect(rect()), [this](int control, const velor::ui::Rect& r) {
    if (QWidget* w = FindControl(this, control)) w->setGeometry(velor::ui::qt::ToQRect(r));
  });
}

bool XConfirmDlg::eventFilter(QObject* watched, QEvent* e) {
  const bool changed = e->type() == QEvent::Move || e->type() == QEvent::Resize;
  if (changed && layout_ && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    const int id = w->property("velorId").toInt();
    if (const XLayoutRule* rule = layout_->Find(id)) {
      // Qt reports one change of place and size as a move and then a
      // resize, both seen with the final rectangle: whichever comes first
      // takes what changed of either.
      const velor::ui::Rect now = velor::ui::qt::FromQRect(w->geometry());
      const bool moved = now.left != rule->current.left || now.top != rule->current.top;
      const bool sized =
          now.Width() != rule->current.Width() || now.Height() != rule->current.Height();
      if (layout_->ControlMoved(id, now, moved, sized)) ApplyLayout();
    }
  }
  return QDialog::eventFilter(watched, e);
}

void XConfirmDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  ApplyLayout();
}

}  // namespace velor::updater::gui
