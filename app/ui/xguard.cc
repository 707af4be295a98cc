/*
 * Shows an exception's what() text in an error box with an OK button.
 */
#include "ui/xguard.h"

#include "ui/dialogs.h"
#include "ui/xwutil.h"

namespace velor::navi {

void ShowException(const std::exception& e) {
  CenteredMessageBox(e.what(), ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace velor::navi
