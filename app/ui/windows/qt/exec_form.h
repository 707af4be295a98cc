// TExecForm: the notice shown while an update disk's setup program starts:
// a borderless raised panel in the middle of the screen with
// "Ejecutando programa de actualización" and "Por favor espere...".
#pragma once

#include <QWidget>

namespace velor::navi::qt {

class TExecForm : public QWidget {
 public:
  TExecForm();
  // Shown and painted at once (the program does not return to its event
  // loop before the setup program has started).
  void ShowNow();
};

}  // namespace velor::navi::qt
