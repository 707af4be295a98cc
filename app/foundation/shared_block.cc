/*
 * Shows the still-shared warning, keeping msgdlg.h out of the template header.
 */
#include "foundation/shared_block.h"

#include "foundation/msgdlg.h"

namespace velor::foundation::detail {

void ShowStorageStillShared(int message) {
  ErrorBoxRes(nullptr, message);
}

}  // namespace velor::foundation::detail
