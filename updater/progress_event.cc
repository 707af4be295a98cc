/*
 * Routes run events by number: the window hears of them first, and body chunks then go on to the
 * phase object, whose result travels back to the caller.
 */
#include "progress_event.h"

#include "phases.h"
#include "ui.h"

namespace velor::updater {
namespace {

void ToWindow(XUpdaterState* state, int event, const void* data, std::uint32_t value) {
  if (state->ui && state->Has(XUPD_PROGRESS))
    state->ui->ProgressEvent(state, event, static_cast<const char*>(data), value);
}

}  // namespace

int XProgressEvent(XUpdaterState* state, int event, const void* data, std::uint32_t value) {
  if (!state) return 0;
  switch (event) {
    case 1:
    case 2:
    case 3:
      // The window gets the length but not the bytes, which are no status text; without a phase
      // object the chunk is dropped and 0 returned.
      ToWindow(state, event, nullptr, value);
      return state->phases ? state->phases->Body(state, event, data, value) : 0;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 15:
    case 16:
      ToWindow(state, event, data ? data : "", value);
      return 0;
    case 11:
    case 12:
    case 13:
    case 14:
      ToWindow(state, event, nullptr, value);
      return 0;
    case 17:
      // The flag changes before the window is told, so a window that reads it during the call sees
      // the new value.
      if (value)
        state->Set(XUPD_NO_CANCEL);
      else
        state->Clear(XUPD_NO_CANCEL);
      ToWindow(state, event, nullptr, value);
      return 0;
    default:
      return 0;
  }
}

void XProgressNewStep(XUpdaterState* state) {
  if (!state) return;
  state->Clear(XUPD_RANGE_SET);
  if (state->ui && state->Has(XUPD_PROGRESS)) state->ui->ProgressNewStep(state);
}

}  // namespace velor::updater
