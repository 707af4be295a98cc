/*
 * Lets the configuration dialog drive the duties window; shown_tab_ holds the origin last shown
 * from here, so OriginsChanged reloads rows when the tab has moved and RefreshOriginTab reloads
 * them regardless.
 */
#include "windows/qt/derechos_options.h"

#include <QPushButton>

namespace velor::navi::qt {

DerechosOptions::DerechosOptions(TFDerechos& form)
    : form_(form), shown_tab_(form.Logic().Tabs().Current()) {}

bool DerechosOptions::TransferMode() const {
  const auto* transfer = form_.findChild<QPushButton*>("btnTransfer");
  // isHidden tells the button's own state, even while the window around it is not shown.
  return transfer != nullptr && !transfer->isHidden();
}

void DerechosOptions::OriginsChanged() {
  const int current = Origins().Current();
  if (current != shown_tab_) {
    shown_tab_ = current;
    form_.Logic().ShowOrigin(current);
  }
  form_.Sync();
}

void DerechosOptions::RefreshOriginTab() {
  shown_tab_ = Origins().Current();
  form_.Logic().ShowOrigin(shown_tab_);
  form_.Sync();
}

void DerechosOptions::SaveActiveControl() {
  active_ = form_.focusWidget();
  if (active_) active_->clearFocus();
}

void DerechosOptions::RestoreActiveControl() {
  if (active_) active_->setFocus();
  active_ = nullptr;
}

}  // namespace velor::navi::qt
