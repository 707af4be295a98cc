/*
 * Runs the history prompt as a modal dialog whose entry and history live in model_, with the
 * widgets showing them. Execute starts the model, fills the list and waits in exec, while each
 * edit goes through StringsChange to the model and sets the OK button. Only btnAceptarClick
 * accepts the entry; any other way out counts as cancel.
 */
#include "ui/controls/qt/combo_edit_form.h"

#include <QLineEdit>
#include <algorithm>
#include <QShowEvent>

#include "ui/controls/qt/window_buttons.h"
#include "ui/qt/qt_convert.h"
#include "ui/xguard.h"

namespace velor::navi::qt {

TComboEditForm::TComboEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ComboEditForm"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
  setFixedSize(273, 120);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("Text"));
  text_->setGeometry(12, 10, 249, 18);
  strings_ = new QComboBox(this);
  strings_->setObjectName(QStringLiteral("Strings"));
  strings_->setEditable(true);
  // An editable QComboBox gets a completer of its own, which would extend typed text from the
  // history.
  strings_->setCompleter(nullptr);
  strings_->setInsertPolicy(QComboBox::NoInsert);
  // The line edit exists only once the combo box has been made editable.
  strings_->lineEdit()->setMaxLength(static_cast<int>(ComboEditModel::kMaxEntry));
  strings_->setGeometry(12, 32, 249, 24);
  text_->setBuddy(strings_);
  ok_ = new QPushButton(QStringLiteral("&Aceptar"), this);
  ok_->setObjectName(QStringLiteral("btnAceptar"));
  ok_->setGeometry(48, 78, 84, 28);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancelar"), this);
  cancel_->setObjectName(QStringLiteral("btnCancelar"));
  cancel_->setGeometry(142, 78, 84, 28);
  MarkCancelButton(cancel_);
  connect(strings_, &QComboBox::editTextChanged,
          [this](const QString& text) { Guarded([&] { StringsChange(text); }); });
  connect(ok_, &QPushButton::clicked, [this] { Guarded([&] { btnAceptarClick(); }); });
  connect(cancel_, &QPushButton::clicked, [this] { done(kComboEditCancel); });
}

void TComboEditForm::SetCaption(std::string_view caption) {
  setWindowTitle(ui::qt::FromAnsi(caption));
}

void TComboEditForm::SetPrompt(std::string_view text) {
  text_->setText(ui::qt::FromAnsi(text));
  // The dialog keeps its 273-pixel width unless the prompt is wider in the
  // desktop's font: then it grows so that the prompt reads whole, with the
  // entry as wide and the buttons centred.
  const int width = std::max(273, text_->fontMetrics().horizontalAdvance(text_->text()) + 28);
  setFixedSize(width, 120);
  text_->setGeometry(12, 10, width - 24, 18);
  strings_->setGeometry(12, 32, width - 24, 24);
  // A prompt 300 pixels wide makes the dialog 328 wide; the shift is 27, which puts the buttons at
  // 75 and 169.
  const int shift = (width - 273) / 2;
  ok_->move(48 + shift, 78);
  cancel_->move(142 + shift, 78);
}

void TComboEditForm::SetHistory(const std::vector<std::string>& history) {
  model_.SetHistory(history);
  FillItems();
}

void TComboEditForm::FillItems() {
  // Clearing and adding items changes the edit text; unblocked, that would reach StringsChange and
  // overwrite the model's entry.
  const QSignalBlocker block(strings_);
  strings_->clear();
  for (const std::string& item : model_.History()) strings_->addItem(ui::qt::FromAnsi(item));
}

void TComboEditForm::StringsChange(const QString& text) {
  model_.SetEntry(ui::qt::ToAnsi(text));
  ok_->setEnabled(model_.OkEnabled());
}

void TComboEditForm::btnAceptarClick() {
  if (!model_.OkEnabled()) return;
  model_.Accept();
  done(kComboEditOk);
}

int TComboEditForm::Execute(const char* initial, std::string& result) {
  model_.Start(initial);
  FillItems();
  {
    const QSignalBlocker block(strings_);
    // Adding to an empty combo box selects its first item, so the selection is removed before the
    // model's entry is put in.
    strings_->setCurrentIndex(-1);
    strings_->setEditText(ui::qt::FromAnsi(model_.Entry()));
  }
  strings_->lineEdit()->selectAll();
  // Set by hand, because the signals that lead to StringsChange were blocked above.
  ok_->setEnabled(model_.OkEnabled());
  strings_->setFocus();
  const int outcome = exec();
  // Written on cancel too, so the caller has to go by the return value.
  result = model_.Entry();
  FillItems();
  // Escape and the title bar's close button end exec with Qt's own code, which becomes cancel
  // here.
  return outcome == kComboEditOk ? kComboEditOk : kComboEditCancel;
}

void TComboEditForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([&] {
    ok_->setEnabled(model_.OkEnabled());
    model_.Place(ui::qt::HandleOf(this));
  });
}

}  // namespace velor::navi::qt
