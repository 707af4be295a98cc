// The UI seam with windows, over any window system (GuiHost): Qt in the
// program, a scripted host in the tests.
//
// Threads: the thread that called Init is the GUI thread. RunWork runs the
// run's steps on one worker while the GUI thread runs the window system's
// loop; the worker never touches a window: its events become posted
// messages (ProgressChannel) and each modal need (progress window start
// and end, boxes, selection, prompts, report) a request that the GUI
// thread answers. A seam call made on the GUI thread itself runs at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "ui.h"
#include "ui/dialogs.h"
#include "ui/progress_channel.h"
#include "ui/progress_model.h"

namespace velor::updater::gui {

class XWindowUi;

// What a window system gives XWindowUi. Everything but Wake is called on
// the GUI thread.
class GuiHost {
 public:
  virtual ~GuiHost() = default;
  // A display is there and the toolkit is ready: true with its version.
  virtual bool Init(unsigned* major, unsigned* minor) = 0;
  // Any thread: have the GUI thread call owner->Pump() soon.
  virtual void Wake() = 0;
  // Above zero: while RunUntil runs, the GUI thread also calls
  // owner->Pump() by itself at least this often (so steps need not wake it).
  virtual std::chrono::milliseconds PumpInterval() { return std::chrono::milliseconds(0); }
  // Runs the window system's events until `done` is true; `done` is asked
  // after every Pump.
  virtual void RunUntil(const std::function<bool()>& done) = 0;
  // Creates and shows dialog 101 over `model` (it reads the model at every
  // Refresh; its Cancel, Esc and Close call owner->UserCancel()): false
  // when it cannot be shown.
  virtual bool ShowProgress(XProgressModel* model, XWindowUi* owner) = 0;
  virtual void Refresh() = 0;
  // Ends dialog 101 (the window goes away).
  virtual void CloseProgress() = 0;
  // The frame of dialog 101 on the screen while it is open.
  virtual std::optional<velor::ui::Rect> ProgressFrame() = 0;
  // The size a box takes on the screen.
  virtual velor::ui::Size BoxSize(const velor::ui::MessageDialog& dialog) = 0;
  // Shows a box modally (brought to the front, owned by dialog 101 when
  // `owned`); the result of the button pressed.
  virtual int ShowBox(const velor::ui::MessageDialog& dialog, bool owned) = 0;
  // Dialog 113 over state->dependencies: true with Aceptar.
  virtual bool Select(XUpdaterState* state, bool owned) = 0;
  // The password prompt; nothing typed is kept or logged.
  virtual bool Password(XUpdaterState* state, bool proxy, bool owned, std::string* user,
                        std::string* password) = 0;
};

class XWindowUi : public UpdaterUi {
 public:
  explicit XWindowUi(GuiHost* host);
  ~XWindowUi() override;
  XWindowUi(const XWindowUi&) = delete;
  XWindowUi& operator=(const XWindowUi&) = delete;

  bool Init(XUpdaterState* state) override;
  int RunWork(XUpdaterState* state, const std::function<int()>& steps) override;
  int ProgressStart(XUpdaterState* state) override;
  void ProgressStop(XUpdaterState* state) override;
  void ProgressNewStep(XUpdaterState* state) override;
  void ProgressEvent(XUpdaterState* state, int event, const char* text,
                     std::uint32_t value) override;
  int MessageBox(XUpdaterState* state, std::string_view text, std::string_view caption,
                 unsigned type) override;
  bool SelectComponents(XUpdaterState* state) override;
  bool CertificatePrompt(XUpdaterState* state, std::uint32_t error) override;
  bool PasswordPrompt(XUpdaterState* state, bool proxy, std::string* user,
                      std::string* password) override;
  void ReportBox(XUpdaterState* state, const std::string& text, ReportIcon icon) override;
  void Release(XUpdaterState* state) override;

  // GUI thread: applies what the worker queued (the host calls it when
  // woken).
  void Pump();
  // GUI thread: the user pressed Cancel, Esc or Close in dialog 101.
  void UserCancel();

  bool WindowOpen() const { return window_open_.load(); }
  const XProgressModel& Model() const { return model_; }
  ProgressChannel& Channel() { return channel_; }

 private:
  bool OnGuiThread() const { return std::this_thread::get_id() == gui_thread_; }
  // Runs `work` on the GUI thread: at once there, else as a request.
  int OnGui(const std::function<int()>& work);
  void Post(ProgressMessage m);
  void Apply(const ProgressMessage& m);
  int OpenWindow();
  void EndWindow(int result);
  velor::ui::MessageDialog Placed(velor::ui::MessageDialog dialog, bool* owned);

  GuiHost* host_;
  XUpdaterState* state_ = nullptr;
  std::thread::id gui_thread_;
  bool initialised_ = false;
  bool progress_started_ = false;  // a progress window was asked for
  std::atomic<bool> window_open_{false};
  std::atomic<bool> work_done_{false};
  ProgressChannel channel_;
  XProgressModel model_;  // GUI thread only
};

// The certificate prompt's box for `error` (12037, 12038, 12045): its text
// names the fault; buttons "&Reintentar" (IDRETRY, the default) and
// "Cancelar" (IDCANCEL, Esc).
velor::ui::MessageDialog CertificateDialog(std::uint32_t error);

}  // namespace velor::updater::gui
