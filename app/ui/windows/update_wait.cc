#include "windows/update_wait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "lockfile/lockfile.h"
#include "loopback/loopback.h"
#include "spawn/spawn.h"
#include "ui/platform.h"
#include "windows/update_command.h"
#include "windows/update_programs.h"
#include "winerror/winerror.h"

namespace velor::navi {
namespace {

constexpr int kListenPeriodMs = 125;
constexpr int kWaitPeriodMs = 50;

bool waiting = false;

// The lock file held while the updater runs. Constructed before main, so
// that when the program ends on the updater's quit request (std::exit,
// holder never released) its destruction among the last steps of the exit
// removes the file, wherever it lies, still locked; the lock itself goes
// with the process. A program that dies leaves the file, unlocked, for the
// updater's probe to clear.
lockfile::Holder held_lock;

// Holds the lock file, clearing a stale leftover once; *held_elsewhere when
// a live holder keeps the leftover.
std::uint32_t HoldLock(const std::string& path, lockfile::Holder* holder, bool* held_elsewhere) {
  *held_elsewhere = false;
  std::uint32_t code = lockfile::Hold(path, holder);
  if (code != winerror::kFileExists) return code;
  if (lockfile::Probe(path) == lockfile::State::kHeld) {
    *held_elsewhere = true;
    return code;
  }
  return lockfile::Hold(path, holder);
}

// Sleeps until the child ends or `ms` pass: the child's pidfd where the
// kernel has one, else a plain sleep.
void WaitForChild(pid_t pid, int ms) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

bool WaitingForUpdater() {
  return waiting;
}

bool RunAndListen(std::vector<std::string> argv, const std::string& folder,
                  const std::string& lock_folder, const UpdateWaitHooks& hooks, int* code) {
  *code = 0;
  loopback::Listener listener;
  if (std::uint32_t err = listener.Open()) {
    *code = static_cast<int>(err);
    return false;
  }
  std::string lock = lock_folder + LockFileName();
  bool held_elsewhere = false;
  if (std::uint32_t err = HoldLock(lock, &held_lock, &held_elsewhere)) {
    // A lock someone holds is the classic "file exists" failure of code 0.
    *code = held_elsewhere ? 0 : static_cast<int>(err);
    return false;
  }
  // Every return gives the lock up; the quit request's exit leaves it to
  // the exit.
  struct ReleaseOnReturn {
    ~ReleaseOnReturn() { held_lock.Release(); }
  } release_on_return;
  if (std::uint32_t err = AddNotifySwitch(listener.port(), lock, &argv)) {
    *code = static_cast<int>(err);
    return false;
  }
  if (hooks.set_main_enabled) hooks.set_main_enabled(false);
  spawn::Child child;
  if (std::uint32_t err = spawn::Start(argv, folder, spawn::Mode::kWaitable, &child)) {
    if (hooks.set_main_enabled) hooks.set_main_enabled(true);
    *code = static_cast<int>(err);
    return false;
  }
  waiting = true;
  bool ok = false;
  for (;;) {
    bool ended = false;
    int exit_code = 0;
    std::uint32_t err = spawn::Poll(child, &ended, &exit_code);
    if (err != 0) {
      *code = static_cast<int>(err);
      break;
    }
    if (ended) {
      *code = exit_code;
      ok = true;
      break;
    }
    if (listener.WaitForQuit(kListenPeriodMs)) {
      listener.Close();
      waiting = false;
      if (hooks.save_session) hooks.save_session();
      ui::Platform().Terminate();
      // The holder is not released here: the exit removes the file as the
      // program goes, and the lock goes with the process; that is what the
      // updater waits for.
      ui::Platform().ExitProcess(0);
    }
    ui::Platform().ProcessMessages();
  }
  waiting = false;
  if (hooks.set_main_enabled) hooks.set_main_enabled(true);
  listener.Close();
  return ok;
}

bool RunAndWait(const std::vector<std::string>& argv, int* code) {
  *code = 0;
  spawn::Child child;
  if (std::uint32_t err = spawn::Start(argv, "", spawn::Mode::kWaitable, &child)) {
    *code = static_cast<int>(err);
    return false;
  }
  for (;;) {
    bool ended = false;
    int exit_code = 0;
    if (std::uint32_t err = spawn::Poll(child, &ended, &exit_code)) {
      *code = static_cast<int>(err);
      return false;
    }
    if (ended) {
      *code = exit_code;
      return true;
    }
    WaitForChild(child.pid, kWaitPeriodMs);
    ui::Platform().ProcessMessages();
  }
}

}  // namespace velor::navi
