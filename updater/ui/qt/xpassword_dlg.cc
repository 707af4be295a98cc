/*
 * Asks for a user name and a password in a small fixed dialog laid out in dialog units. The proxy
 * flag changes only the title and the prompt. After an accepted run the caller fetches both texts
 * with Take.
 */
#include "ui/qt/xpassword_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/qt/dialog_font.h"
#include "ui/qt/qt_convert.h"

namespace velor::updater::gui {

XPasswordDlg::XPasswordDlg(bool proxy, QWidget* owner) : QDialog(owner) {
  DialogFont df;
  setFont(df.qfont);
  setObjectName("password");
  setWindowTitle(QString::fromUtf8(proxy ? "Autenticación del proxy" : "Autenticación"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The prompt, the fields and Cancelar all end at 193 of the 200 units (7 + 186, 60 + 133, 143 +
  // 50), which leaves a margin of 7 as on the left.
  setFixedSize(df.Units(0, 0, 200, 92).size());
  auto* prompt = new QLabel(QString::fromUtf8(proxy ? "El servidor proxy pide usuario y contraseña."
                                                    : "El servidor pide usuario y contraseña."),
                            this);
  prompt->setGeometry(df.Units(7, 7, 186, 10));
  auto* user_label = new QLabel("&Usuario:", this);
  user_label->setGeometry(df.Units(7, 24, 50, 8));
  user_ = new QLineEdit(this);
  user_->setGeometry(df.Units(60, 22, 133, 12));
  // The buddy makes Alt+U, from the & in the label, put the focus in this field.
  user_label->setBuddy(user_);
  auto* pass_label = new QLabel(QString::fromUtf8("C&ontraseña:"), this);
  pass_label->setGeometry(df.Units(7, 42, 50, 8));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setGeometry(df.Units(60, 40, 133, 12));
  pass_label->setBuddy(password_);
  auto* ok = new QPushButton("Aceptar", this);
  ok->setDefault(true);
  ok->setGeometry(df.Units(86, 70, 50, 14));
  auto* cancel = new QPushButton("Cancelar", this);
  cancel->setGeometry(df.Units(143, 70, 50, 14));
  QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  MarkControl(user_, 1);
  MarkControl(password_, 2);
  user_->setFocus();
}

// Both pointers must be valid. A second call gives empty strings, as the first one clears the
// fields.
void XPasswordDlg::Take(std::string* user, std::string* password) {
  *user = velor::ui::qt::ToAnsi(user_->text());
  *password = velor::ui::qt::ToAnsi(password_->text());
  user_->clear();
  password_->clear();
}

}  // namespace velor::updater::gui
