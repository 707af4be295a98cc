/*
 * Two small dialogs that turn a user's choice into a number for the caller. In the first,
 * SetAvailability makes one radio button per item, and accept turns the checked button's id into
 * the result. In the second, the caller clears and adds origins, shows the dialog and reads the
 * selected one; a list row is also a position in origins_, so the two must grow and empty
 * together. Both share the helpers for the icon and the button row.
 */
#include "ui/windows/qt/answer_dialogs.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "codepage/codepage.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/list_box_control.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_form_scale.h"
#include "ui/qt/qt_window_frame.h"
#include "ui/xwlist.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {
namespace {

using ui::qt::FromAnsi;

QLabel* IconLabel(QWidget* parent, QStyle::StandardPixmap which) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

// "&Aceptar" (default, OK) and "&Cancelar" (Cancel) on the right of a row.
QHBoxLayout* OkCancelRow(QDialog* dialog) {
  // The buttons and the row start without a parent. They pass to the dialog when its layout takes
  // the row in, so a caller has to add the returned row to a layout of that same dialog.
  auto* ok = new QPushButton(QStringLiteral("&Aceptar"));
  ok->setObjectName("btnAceptar");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancelar"));
  cancel->setObjectName("btnCancelar");
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

// The group box stays empty here; its radio buttons come from SetAvailability, which has to run
// before the dialog is shown.
TFAskCodAdd::TFAskCodAdd(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
  setObjectName("FAskCodAdd");
  setWindowTitle(FromAnsi(AppCaption(codepage::Ansi("Códigos Adicionales"))));
  auto* text = new QLabel(FromAnsi(codepage::Ansi(
      "La partida seleccionada dispone de varios tipos de códigos adicionales.\n\n"
      "Seleccione el tipo de código adicional que quiere consultar y pulse el botón Aceptar.")));
  text->setWordWrap(true);
  auto* box = new QGroupBox(FromAnsi(codepage::Ansi(" Códigos Adicionales ")));
  box->setObjectName("Codigos");
  box_ = box;
  box->setLayout(new QVBoxLayout);
  auto* top = new QHBoxLayout;
  top->addWidget(IconLabel(this, QStyle::SP_MessageBoxQuestion));
  top->addWidget(text, 1);
  QHBoxLayout* buttons = OkCancelRow(this);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(box);
  all->addLayout(buttons);
  resize(360, 240);
  ui::qt::ScaleForm(*this);
}

// Can be called again: the former buttons are deleted and the result is reset before the new ones
// are made. buttons() returns a list of its own, so removing from the group does not disturb the
// loop.
void TFAskCodAdd::SetAvailability(const CodAddAvailability& a) {
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  items_ = CodAddItems(a);
  result_ = kCodAddNone;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* radio = new QRadioButton(FromAnsi(items_[i].caption), box_);
    // The id is the item's position in items_: with two items the ids are 0 and 1, and accept
    // hands the checked one back together with the same vector.
    group_->addButton(radio, static_cast<int>(i));
    box_->layout()->addWidget(radio);
    // A radio button handles its own mouse events, so the dialog sees a double click on it only
    // through a filter.
    radio->installEventFilter(this);
  }
  // With no items button(0) would be null.
  if (!items_.empty()) {
    group_->button(0)->setChecked(true);
    group_->button(0)->setFocus();
  }
}

bool TFAskCodAdd::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick)
    if (auto* radio = qobject_cast<QRadioButton*>(watched)) {
      // Checked first, because accept reads the result from the group's checked id.
      radio->setChecked(true);
      accept();
      return true;
    }
  return QDialog::eventFilter(watched, e);
}

// accept is virtual, so the button connected to QDialog::accept arrives here just as the double
// click does. The result is stored before the base class ends the modal loop.
void TFAskCodAdd::accept() {
  result_ = CodAddResult(items_, group_->checkedId());
  QDialog::accept();
}

int TFAskCodAdd::Ask(const CodAddAvailability& a, QWidget* parent) {
  TFAskCodAdd dialog(parent);
  dialog.SetAvailability(a);
  if (dialog.items_.empty()) return kCodAddNone;
  return dialog.exec() == QDialog::Accepted ? dialog.Result() : kCodAddNone;
}

TPaisOrigen::TPaisOrigen(QWidget* parent) : QDialog(parent) {
  setObjectName("PaisOrigen");
  auto* text = new QLabel(
      FromAnsi(codepage::Ansi(
          "El país seleccionado pertenece a los orígenes mostrados a la derecha.")));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  auto* caption = new QLabel(FromAnsi(codepage::Ansi("Seleccione un orígen:")));
  list_ = new ListBoxExWidget(this);
  list_->SetName(QStringLiteral("Origenes"));
  list_->Model().OnDblClick = [this] { accept(); };
  // Refers to the list widget, which the dialog owns as a child. Members are destroyed before
  // QDialog deletes its children, so this adapter goes before the widget.
  list_control_ = std::make_unique<ListBoxControl>(*list_);
  auto* left = new QVBoxLayout;
  left->addWidget(IconLabel(this, QStyle::SP_MessageBoxInformation));
  left->addWidget(text, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(caption);
  right->addWidget(list_, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(right, 1);
  QHBoxLayout* buttons = OkCancelRow(this);
  auto* all = new QVBoxLayout(this);
  all->addLayout(body, 1);
  all->addLayout(buttons);
  resize(289, 149);
  ui::qt::ScaleForm(*this);
}

// Defined here, where ListBoxControl is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TPaisOrigen::~TPaisOrigen() = default;

void TPaisOrigen::ClearOrigins() {
  list_->Model().Clear();
  origins_.clear();
  list_->SyncScrollBars();
}

void TPaisOrigen::AddOrigin(const std::string& text, int index) {
  list_->Model().AddObject(text, nullptr);
  // Kept at the same position as the row just added. After adding origins 4 and 7, selecting row 1
  // makes SelectedOrigin return 7, not 1.
  origins_.push_back(index);
  list_->SyncScrollBars();
}

int TPaisOrigen::SelectedOrigin() const {
  const int i = list_->Model().ItemIndex();
  return i >= 0 && i < static_cast<int>(origins_.size()) ? origins_[i] : -1;
}

QWidget* TPaisOrigen::Owner() const {
  // The parent may be a control inside a window; window() climbs to the top-level one, whose frame
  // is what centring needs.
  return parentWidget() != nullptr ? parentWidget()->window() : nullptr;
}

void TPaisOrigen::Centre() {
  // Over the window it is asked from, or in the middle of the screen. That
  // window is its owner: the one the user works in, even before the window
  // manager has reported it active (a window shown a moment ago).
  const QWidget* owner = Owner();
  if (owner != nullptr && owner->isVisible())
    CenterOnForm(ui::qt::HandleOf(this),
                 ui::WindowInfo{ui::qt::HandleOf(owner), ui::qt::FromQRect(owner->frameGeometry()), true});
  else
    CenterOnActiveForm(ui::qt::HandleOf(this));
}

void TPaisOrigen::showEvent(QShowEvent* e) {
  setWindowTitle(FromAnsi(AppCaption(codepage::Ansi("Orígenes"))));
  QDialog::showEvent(e);
  Centre();
  // A window shown a moment ago (at start-up), and this one, are framed by
  // the window manager a moment after they show: centred again on the
  // frames once both are known (after this one's own handling of its frame).
  if (QWidget* owner = Owner(); owner != nullptr && owner->isVisible())
    ui::qt::WhenFrameKnown(this, this, [this, owner = QPointer<QWidget>(owner)] {
      // The owner can be destroyed before this callback runs; the QPointer is then null and the
      // second centring is dropped.
      if (owner)
        ui::qt::WhenFrameKnown(owner, this, [this] { QTimer::singleShot(0, this, [this] { Centre(); }); });
    });
  FocusIfPossible(list_control_.get());
  // Each showing starts again at the first entry, so accepting at once yields origins_[0]. An
  // empty list gets -1, which SelectedOrigin passes on as -1.
  list_->Model().SetItemIndex(origins_.empty() ? -1 : 0);
}

}  // namespace velor::navi::qt
