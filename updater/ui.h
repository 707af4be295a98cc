// The UI seam: everything an updater run shows. The run calls it only
// through the state's `ui`; an implementation keeps whatever it needs
// (windows, a thread, locks) behind it.
//
// Implementations: ConsoleUi (no window system: Init fails, so a run with
// "-ui" goes on silent), the scripted one of the tests, and the Qt windows
// (progress window on a thread of its own, selection dialog with its tree
// list). Texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "state.h"

namespace velor::updater {

// The report box's icon.
enum class ReportIcon { kInformation, kError };

// Events of XProgressEvent that reach the window (values as the event table
// of the progress window says):
//   1-3     a body chunk arrived / the body ended: refresh the counter and
//           the bar from `received` and `contentLength`
//   6-10, 15, 16  status line `text`
//   11      new range `value`, position 0
//   12      position `value`
//   13, 14  extraction / backup animation
//   17      `value` 1 disables cancelling, 0 enables it
class UpdaterUi {
 public:
  virtual ~UpdaterUi() = default;

  // Whether windows can be shown in this run (a display, a window
  // implementation). Called once by XUpdInit when "-ui" is set; false
  // clears XUPD_UI and XUPD_PROGRESS.
  virtual bool Init(XUpdaterState* state) = 0;
  // Starts the progress window when XUPD_PROGRESS is set (a failure clears
  // the flag): 0 or the failure's code, which the run ignores.
  virtual int ProgressStart(XUpdaterState* state) = 0;
  // Runs the run's steps from the progress window's start to the logged
  // end (`steps`) and returns their result. A window implementation runs
  // them on a worker while this thread runs its windows; by default they
  // run here.
  virtual int RunWork(XUpdaterState*, const std::function<int()>& steps) { return steps(); }
  // A new step begins: the worker has cleared XUPD_RANGE_SET
  // (XProgressNewStep), so the window sets the bar's range again from the
  // next step or range event. Called only with XUPD_PROGRESS.
  virtual void ProgressNewStep(XUpdaterState*) {}
  // Ends the progress window, if any, and waits for it; clears
  // XUPD_PROGRESS. Safe to call when none was started.
  virtual void ProgressStop(XUpdaterState* state) = 0;
  // One event for the window; called only with XUPD_PROGRESS.
  virtual void ProgressEvent(XUpdaterState* state, int event, const char* text,
                             std::uint32_t value) = 0;
  // A message box owned by the progress window when there is one; returns
  // the button pressed (IDYES, IDNO, ... of platform/ui's dialogs.h).
  virtual int MessageBox(XUpdaterState* state, std::string_view text, std::string_view caption,
                         unsigned type) = 0;
  // The selection dialog over state->dependencies, pre-selected; changes
  // XCOMP_SELECTED through the tree's rules. False when the user cancelled
  // (the caller sets XUPD_CANCELLED).
  virtual bool SelectComponents(XUpdaterState* state) = 0;
  // The certificate error dialog for `error` (12037, 12038, 12045): true
  // when the user chose to go on (the request is sent again).
  virtual bool CertificatePrompt(XUpdaterState* state, std::uint32_t error) = 0;
  // The password prompt (a server's or a proxy's): true with the user name
  // and password typed, false when cancelled.
  virtual bool PasswordPrompt(XUpdaterState* state, bool proxy, std::string* user,
                              std::string* password) = 0;
  // The final report, captioned "Atención".
  virtual void ReportBox(XUpdaterState* state, const std::string& text, ReportIcon icon) = 0;
  // Frees what the implementation holds for `state` (XUpdFree's window
  // thread, lock and event). Safe to call more than once.
  virtual void Release(XUpdaterState* state) = 0;
};

// No window system: Init fails; the rest does nothing (boxes answer 0,
// dialogs are cancelled).
class ConsoleUi : public UpdaterUi {
 public:
  bool Init(XUpdaterState*) override { return false; }
  int ProgressStart(XUpdaterState*) override { return 0; }
  void ProgressStop(XUpdaterState* state) override { state->Clear(XUPD_PROGRESS); }
  void ProgressEvent(XUpdaterState*, int, const char*, std::uint32_t) override {}
  int MessageBox(XUpdaterState*, std::string_view, std::string_view, unsigned) override {
    return 0;
  }
  bool SelectComponents(XUpdaterState*) override { return false; }
  bool CertificatePrompt(XUpdaterState*, std::uint32_t) override { return false; }
  bool PasswordPrompt(XUpdaterState*, bool, std::string*, std::string*) override {
    return false;
  }
  void ReportBox(XUpdaterState*, const std::string&, ReportIcon) override {}
  void Release(XUpdaterState*) override {}
};

}  // namespace velor::updater
