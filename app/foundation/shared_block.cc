#include "foundation/shared_block.h"

#include "foundation/gui_bridge.h"
#include "foundation/strtable.h"

namespace velor::foundation::detail {

void ShowStorageStillShared(int message) {
  ShowErrorBox(nullptr, LoadStrStr(message));
}

}  // namespace velor::foundation::detail
