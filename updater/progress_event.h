// The run's event callback (the state's onEvent): the one way the exchange
// and the installation report progress.
//
//   1, 2, 3   body chunk (`data`, `value` its length), next chunk, end of
//             body: the window refreshes its counter; the phase seam's body
//             sink gets the bytes and its result is returned
//   4, 5      nothing
//   6-16      to the window (status texts `data`, range, position,
//             animations), only with XUPD_PROGRESS
//   17        `value` 1 sets XUPD_NO_CANCEL, 0 clears it; the window's
//             Cancel follows
// Every event but 1 to 3 returns 0.
#pragma once

#include <cstdint>

#include "state.h"

namespace velor::updater {

int XProgressEvent(XUpdaterState* state, int event, const void* data, std::uint32_t value);

// Clears XUPD_RANGE_SET before a new step (a new download or installation
// step) and tells the window, in order with the step's later events, so
// that the bar takes that step's range. The one way to clear the flag.
void XProgressNewStep(XUpdaterState* state);

}  // namespace velor::updater
