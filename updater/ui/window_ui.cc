/*
 * Brings the updater's UI calls from the worker thread to the GUI thread and has the host show
 * them. Progress events become messages: Post queues them in channel_, Pump takes them out on the
 * GUI thread, and Apply changes model_ and asks for a redraw. Calls that need an answer go through
 * OnGui, at once or as a request on the channel. Both threads read window_open_, which decides
 * whether a message is still queued or applied. Until Init has succeeded, RunWork runs the steps
 * on the calling thread and ProgressStart opens nothing.
 */
#include "ui/window_ui.h"

#include <system_error>

#include "codepage/codepage.h"
#include "log.h"
#include "report.h"
#include "ui/outside_text.h"
#include "ui/placement.h"
#include "ui/platform.h"
#include "winerror/winerror.h"

namespace velor::updater::gui {

using velor::ui::IDCANCEL;
using velor::ui::IDNO;
using velor::ui::IDOK;
using velor::ui::IDRETRY;
using velor::ui::IDYES;
using velor::ui::MessageDialog;

namespace {

constexpr auto kCancelQuestion = codepage::Ansi("¿Está seguro que quiere cancelar el proceso?");

}  // namespace

// 12037 and 12038 have their own text; any other number, 12045 included, gets the one about an
// untrusted authority. The button numbers are indexes into the buttons list, so they must change
// with its order.
MessageDialog CertificateDialog(std::uint32_t error) {
  std::string text;
  switch (error) {
    case 12037:
      text = codepage::Ansi("El certificado de seguridad del servidor ha caducado o aún no es "
                            "válido.").view();
      break;
    case 12038:
      text = codepage::Ansi("El nombre del certificado de seguridad no coincide con el del "
                            "servidor.").view();
      break;
    default:
      text = codepage::Ansi("El certificado de seguridad del servidor no procede de una entidad "
                            "de confianza.").view();
      break;
  }
  text += codepage::Ansi("\n\nPulse Reintentar para verificarlo de nuevo o Cancelar para "
                         "terminar la actualización.").view();
  MessageDialog d;
  d.caption = std::string(kBoxCaption.view());
  d.text = text;
  d.icon = velor::ui::MessageIcon::Exclamation;
  d.buttons = {{"&Reintentar", IDRETRY}, {"Cancelar", IDCANCEL}};
  d.default_button = 0;
  d.focus_button = 0;
  d.cancel_button = 1;
  return d;
}

XWindowUi::XWindowUi(GuiHost* host) : host_(host) {
  channel_.SetWake([this] { host_->Wake(); });
}

XWindowUi::~XWindowUi() = default;

bool XWindowUi::Init(XUpdaterState* state) {
  state_ = state;
  unsigned major = 0, minor = 0;
  if (!host_->Init(&major, &minor)) return false;
  // OnGuiThread compares against this id, so Init has to run on the thread that later calls
  // RunWork.
  gui_thread_ = std::this_thread::get_id();
  channel_.SetWakeInterval(host_->PumpInterval());
  initialised_ = true;
  XLogPrint(3, "Version de Qt: %u.%u.\r\n", major, minor);
  XLogPrint(5, "Version correcta. Inicializando libreria.\r\n");
  return true;
}

int XWindowUi::RunWork(XUpdaterState* state, const std::function<int()>& steps) {
  if (!initialised_ || !OnGuiThread()) return steps();
  // Reset before the worker starts, or the true left by an earlier run would end RunUntil at once.
  work_done_.store(false);
  int result = 0;
  std::thread worker;
  try {
    worker = std::thread([&] {
      result = steps();
      // Stored before Wake, so that the GUI thread finds it true when it asks after the wake-up.
      work_done_.store(true);
      host_->Wake();
    });
  } catch (const std::system_error& e) {
    // Without a worker the steps occupy this thread and RunUntil never runs, so the flag is
    // cleared first and ProgressStart then opens no window.
    state->Clear(XUPD_PROGRESS);
    XLogPrint(4, "Error creando thread. Codigo: %d.\r\n",
              static_cast<int>(winerror::FromErrno(e.code().value())));
    XLogPrint(4, "No se mostrara progreso.\r\n");
    return steps();
  }
  host_->RunUntil([this] { return work_done_.load(); });
  worker.join();
  // Applies messages queued after the loop's last Pump; the worker has ended and adds no more.
  Pump();
  return result;
}

int XWindowUi::OnGui(const std::function<int()>& work) {
  if (!initialised_ || OnGuiThread()) {
    // What was posted before this call is applied before it.
    if (initialised_) Pump();
    return work();
  }
  return channel_.Request(work);
}

void XWindowUi::Post(ProgressMessage m) {
  if (!state_ || !state_->Has(XUPD_PROGRESS) || !window_open_.load()) return;
  channel_.Post(std::move(m));
}

void XWindowUi::Pump() {
  channel_.Pump([this](const ProgressMessage& m) { Apply(m); });
}

void XWindowUi::Apply(const ProgressMessage& m) {
  // Asked again because a message may have been queued before the window closed and be taken out
  // afterwards.
  if (!window_open_.load()) return;
  model_.Apply(m);
  if (m.id == kMsgEnd)
    EndWindow(IDOK);
  else
    host_->Refresh();
}

// Runs on the GUI thread. window_open_ turns true only once the host shows the window, and
// kMsgStart goes straight to the model, ahead of anything the worker posts. On failure
// XUPD_PROGRESS is cleared, which keeps Post silent, and the error number is returned.
int XWindowUi::OpenWindow() {
  model_ = XProgressModel();
  state_->Clear(XUPD_RANGE_SET);
  if (!host_->ShowProgress(&model_, this)) {
    state_->Clear(XUPD_PROGRESS);
    XLogPrint(4, "Error creando ventana. Codigo: %d.\r\n",
              static_cast<int>(winerror::kInvalidParameter));
    XLogPrint(4, "No se mostrara progreso.\r\n");
    return static_cast<int>(winerror::kInvalidParameter);
  }
  window_open_.store(true);
  model_.Apply(Message(kMsgStart));
  host_->Refresh();
  XLogPrint(7, "Ventana iniciada.\r\n");
  return 0;
}

void XWindowUi::EndWindow(int result) {
  window_open_.store(false);
  host_->CloseProgress();
  XLogPrint(7, "Ventana terminada: %d.\r\n", result);
  XLogPrint(7, "Esperando notificacion de finalizacion de thread.\r\n");
}

int XWindowUi::ProgressStart(XUpdaterState* state) {
  state_ = state;
  if (!state->Has(XUPD_PROGRESS) || !initialised_) return 0;
  XLogPrint(7, "Lanzando ventana.\r\n");
  progress_started_ = true;
  return OnGui([this] { return OpenWindow(); });
}

void XWindowUi::ProgressStop(XUpdaterState* state) {
  if (progress_started_) {
    progress_started_ = false;
    if (window_open_.load()) {
      XLogPrint(7, "Terminando ventana.\r\n");
      // The end message queues behind the earlier ones, so these are applied first. On the GUI
      // thread the OnGui below pumps the queue itself, so the window closes there too.
      Post(Message(kMsgEnd));
      // Waits until the window has gone, so that its last lines come first.
      OnGui([] { return 0; });
    }
    XLogPrint(7, "Notificando finalizacion de thread.\r\n");
    OnGui([] {
      XLogPrint(7, "Notificacion de finalizacion de thread detectada.\r\n");
      return 0;
    });
  }
  // Last, because Post drops messages, kMsgEnd among them, once this flag is clear.
  state->Clear(XUPD_PROGRESS);
}

void XWindowUi::ProgressNewStep(XUpdaterState*) {
  Post(Message(kMsgStepMarker));
}

// Turns an event number into a message: 1 to 3 a snapshot of the transfer, 6 to 10, 15 and 16 a
// status text, 11 and 12 the two range values. Numbers not listed are ignored.
void XWindowUi::ProgressEvent(XUpdaterState* state, int event, const char* text,
                              std::uint32_t value) {
  ProgressMessage m;
  switch (event) {
    case 1:
    case 2:
    case 3:
      m.id = kMsgStep;
      m.flags = state->flags.load() & (XUPD_TRANSFER | XUPD_LENGTH_KNOWN);
      m.received = state->received.load();
      m.length = state->contentLength.load();
      break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 15:
    case 16: {
      if (!window_open_.load()) return;
      // UserCancel holds this lock while its question is open, so a status text waits here for the
      // answer. After a yes window_open_ is false and Post drops the text.
      std::lock_guard<std::recursive_mutex> window(channel_.WindowLock());
      // One byte less than the status buffer: a size of 256 leaves 255, and 0 or 1 gives 0, so the
      // subtraction cannot wrap.
      const std::size_t room = state->statusTextSize > 1 ? state->statusTextSize - 1 : 0;
      m.id = kMsgStatusText;
      m.text = CutText(text ? text : "", room);
      Post(std::move(m));
      return;
    }
    case 11:
      m.id = kMsgRange;
      m.wparam = value;
      break;
    case 12:
      m.id = kMsgRange;
      m.lparam = value;
      break;
    case 13:
      m.id = kMsgExtract;
      break;
    case 14:
      m.id = kMsgBackup;
      break;
    case 17:
      m.id = kMsgCancelState;
      m.wparam = value ? 1 : 0;
      break;
    default:
      return;
  }
  Post(std::move(m));
}

void XWindowUi::UserCancel() {
  XLogPrint(4, "El usuario quiere cancelar la operacion.\r\n");
  bool cancelled = false;
  {
    // Held while the question is open: the worker waits at its next report.
    std::lock_guard<std::recursive_mutex> window(channel_.WindowLock());
    if (state_->Has(XUPD_NO_CANCEL)) {
      XLogPrint(4, "Ya no se puede cancelar el proceso.\r\n");
      return;
    }
    bool owned = false;
    MessageDialog d = Placed(
        velor::ui::MessageBoxDialog(kCancelQuestion.view(), kBoxCaption.view(),
                                    velor::ui::MB_YESNO | velor::ui::MB_ICONQUESTION |
                                        velor::ui::MB_DEFBUTTON2),
        &owned);
    if (host_->ShowBox(d, owned) == IDYES) {
      // Set before the lock goes, so that no report after the answer
      // reaches the window.
      state_->Set(XUPD_CANCELLED);
      window_open_.store(false);
      cancelled = true;
    }
  }
  if (!cancelled) {
    XLogPrint(4, "Continuando proceso.\r\n");
    return;
  }
  XLogPrint(4, "Cancelando.\r\n");
  // window_open_ is already false, so Apply would ignore a message; the model is changed directly.
  model_.StopAnimation();
  host_->Refresh();
  EndWindow(IDCANCEL);
}

// A box is placed from the progress window's frame and the work areas. Without a frame, or without
// a platform to ask, it is centred on the screen; *owned follows the frame alone, so it can be
// true for a centred box.
MessageDialog XWindowUi::Placed(MessageDialog dialog, bool* owned) {
  std::optional<velor::ui::Rect> frame;
  if (state_ && state_->Has(XUPD_PROGRESS) && window_open_.load()) frame = host_->ProgressFrame();
  *owned = frame.has_value();
  if (frame && velor::ui::HasPlatform()) {
    dialog.position =
        XPlaceOwned(host_->BoxSize(dialog), *frame, velor::ui::Platform().WorkAreas());
  } else {
    dialog.centre_on_screen = true;
  }
  return dialog;
}

int XWindowUi::MessageBox(XUpdaterState* state, std::string_view text, std::string_view caption,
                          unsigned type) {
  state_ = state;
  const std::string body = codepage::OutsideToAnsi(text);
  const std::string title = codepage::OutsideToAnsi(caption);
  return OnGui([&] {
    bool owned = false;
    MessageDialog d = Placed(velor::ui::MessageBoxDialog(body, title, type), &owned);
    return host_->ShowBox(d, owned);
  });
}

bool XWindowUi::SelectComponents(XUpdaterState* state) {
  state_ = state;
  return OnGui([&] {
    const bool owned = state->Has(XUPD_PROGRESS) && window_open_.load();
    return host_->Select(state, owned) ? 1 : 0;
  }) != 0;
}

bool XWindowUi::CertificatePrompt(XUpdaterState* state, std::uint32_t error) {
  state_ = state;
  return OnGui([&] {
    bool owned = false;
    MessageDialog d = Placed(CertificateDialog(error), &owned);
    // Only IDRETRY makes the prompt return true; cancelling or any other result gives false.
    return host_->ShowBox(d, owned);
  }) == IDRETRY;
}

bool XWindowUi::PasswordPrompt(XUpdaterState* state, bool proxy, std::string* user,
                               std::string* password) {
  state_ = state;
  return OnGui([&] {
    const bool owned = state->Has(XUPD_PROGRESS) && window_open_.load();
    return host_->Password(state, proxy, owned, user, password) ? 1 : 0;
  }) != 0;
}

void XWindowUi::ReportBox(XUpdaterState* state, const std::string& text, ReportIcon icon) {
  MessageBox(state, text, kBoxCaption.view(),
             velor::ui::MB_OK | (icon == ReportIcon::kError ? velor::ui::MB_ICONERROR
                                                            : velor::ui::MB_ICONINFORMATION));
}

void XWindowUi::Release(XUpdaterState*) {}

}  // namespace velor::updater::gui
