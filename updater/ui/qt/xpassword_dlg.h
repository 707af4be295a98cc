// The password prompt of a server (or a proxy) that asks for credentials:
// user name and password, Aceptar / Cancelar. The password field echoes
// nothing; nothing typed is kept by the dialog or logged.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>

namespace velor::updater::gui {

class XPasswordDlg : public QDialog {
 public:
  XPasswordDlg(bool proxy, QWidget* owner);
  // After Aceptar: what was typed (Windows-1252); the fields are cleared.
  void Take(std::string* user, std::string* password);

 private:
  QLineEdit* user_;
  QLineEdit* password_;
};

}  // namespace velor::updater::gui
