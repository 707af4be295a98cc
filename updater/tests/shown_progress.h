// The updater's progress window as the user sees it: found among the
// application's top-level windows, not through the host.
#pragma once

#include <QApplication>
#include <QWidget>

#include "ui/qt/xprogress_dlg.h"

namespace velor::updater::testing {

// The progress window while it is shown; nil when none is.
inline gui::XProgressDlg* ShownProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<gui::XProgressDlg*>(w); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

}  // namespace velor::updater::testing
