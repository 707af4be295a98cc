// Asking a running navi32 to quit before a component marked X is installed:
// one UDP datagram "quit" to 127.0.0.1 at the "-notif:" port, then a wait
// until navi32's lock file is free (every 125 ms, no time limit, a cancel
// ends it), or 2 s without a lock file name.
#pragma once

#include "state.h"

namespace velor::updater {

// 0 without doing anything unless the component has X, `mode` is 1 and a
// port was given; else the socket calls' Winsock number or 0.
int XNotifyQuit(XUpdaterState* state, const XComponent* component, int mode);

}  // namespace velor::updater
