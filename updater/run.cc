#include "run.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "fault/fault.h"
#include "install.h"
#include "log.h"
#include "phases.h"
#include "progress_event.h"
#include "report.h"
#include "sharemode/sharemode.h"
#include "ui.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

std::atomic<int> g_last_result{0};

// In console mode SIGINT and SIGTERM act as the progress window's Cancel
// without its question. They are taken by a thread of their own through a
// signal descriptor, so that the log and the flags are touched outside a
// signal handler; the end of the run wakes that thread at once.
class ConsoleCancel {
 public:
  explicit ConsoleCancel(XUpdaterState* state) : state_(state) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set_, &saved_) != 0) return;
    blocked_ = true;
    signals_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ >= 0 && stop_ >= 0) watcher_ = std::thread([this] { Watch(); });
  }
  ~ConsoleCancel() {
    if (watcher_.joinable()) {
      const std::uint64_t one = 1;
      (void)!::write(stop_, &one, sizeof one);
      watcher_.join();
    }
    if (signals_ >= 0) ::close(signals_);
    if (stop_ >= 0) ::close(stop_);
    if (!blocked_) return;
    // A signal that came after the watcher stopped is too late to cancel
    // anything; it must not end the process as the mask goes back.
    const timespec none{0, 0};
    while (sigtimedwait(&set_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  ConsoleCancel(const ConsoleCancel&) = delete;
  ConsoleCancel& operator=(const ConsoleCancel&) = delete;

 private:
  void Watch() {
    for (;;) {
      pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      signalfd_siginfo info;
      if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      XLogPrint(4, "El usuario quiere cancelar la operacion.\r\n");
      if (state_->Has(XUPD_NO_CANCEL)) {
        XLogPrint(4, "Ya no se puede cancelar el proceso.\r\n");
      } else {
        state_->Set(XUPD_CANCELLED);
        XLogPrint(4, "Cancelando.\r\n");
      }
    }
  }

  XUpdaterState* state_;
  sigset_t set_, saved_;
  bool blocked_ = false;
  int signals_ = -1;  // the blocked signals, as a descriptor
  int stop_ = -1;     // written once at the end of the run
  std::thread watcher_;
};

// Opens the "-file:" archive, existing only, sharing reading. Nothing writes
// it (only the run's own download is cut once staged), so it is opened for
// reading: an archive on a read-only medium or of another user installs.
int OpenArchive(XUpdaterState* s) {
  int fd = sys::Open(s->archivePath.c_str(), O_RDONLY | O_CLOEXEC);
  int code = fd < 0 ? static_cast<int>(winerror::FromErrno(errno)) : 0;
  if (code == 0) code = static_cast<int>(sharemode::Take(fd, {false, true, false}));
  if (code != 0) {
    if (fd >= 0) sys::Close(fd);
    XLogPrint(2, "Error abriendo archivo. Codigo: %d.\r\n", code);
    return code;
  }
  s->archiveFile = fd;
  return 0;
}

int RunPhases(XUpdaterState* s) {
  if (int code = XUpdRecover(s); code != 0) return code;
  if (s->Has(XUPD_FROM_FILE)) {
    int code = OpenArchive(s);
    return code != 0 ? code : s->phases->Install(s);
  }
  int code = s->phases->Connect(s);
  if (code != 0) return code;
  code = s->phases->Query(s);
  if (code == kResultAvailable && !s->Has(XUPD_CANCELLED)) code = s->phases->Update(s);
  return code;
}

}  // namespace

int ExitCodeFor(int result) {
  switch (result) {
    case kResultUpdated:
      return 0;
    case kResultNoUpdates:
      return 1;
    case kResultAvailable:
      return 2;
    default:
      return 4;
  }
}

int LastRunResult() {
  return g_last_result.load();
}

int XUpdRun(const XArgList& args, const InitSetup& setup) {
  XLogInit();
  XUpdaterState* s = nullptr;
  int result = XUpdInit(&s, args, setup);
  if (!s) {
    XLogTerm();
    g_last_result.store(result);
    return 4;
  }
  {
    std::unique_ptr<ConsoleCancel> cancel;
    // A run with windows takes the signals as the console does.
    if (s->Has(XUPD_CONSOLE) || s->Has(XUPD_UI)) cancel = std::make_unique<ConsoleCancel>(s);
    if (result == 0) {
      s->onEvent = XProgressEvent;
      XLogPrint(5, "Carpeta raiz: \"%s\".\r\n", s->rootFolder.c_str());
    }
    // The gate asks the window system, on this thread, before any step.
    XUpdGateWindows(s);
    const int started = result;
    result = s->ui->RunWork(s, [s, started] {
      int code = started;
      if (code == 0) {
        s->ui->ProgressStart(s);
        code = RunPhases(s);
      }
      if (s->Has(XUPD_UI)) {
        XProgressEvent(s, 17, nullptr, 1);
        Report report = MakeReport(*s, code);
        s->ui->ReportBox(s, report.text, report.icon);
      }
      s->ui->ProgressStop(s);
      XLogPrint(3, "Terminando proceso. Codigo de salida: %d.\r\n", code);
      XLogErrorCode(s, nullptr, code);
      return code;
    });
    if (!s->execPath.empty()) XStartExec(s);
  }
  XUpdFree(s);
  XLogTerm();
  g_last_result.store(result);
  return ExitCodeFor(result);
}

}  // namespace velor::updater
