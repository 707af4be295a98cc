// The centring of message boxes: while the hook is installed, every new
// top-level window of the thread opened while one of the program's windows
// is active is centred on that window and kept inside the work area.
// Nested boxes share one hook through a use count: the outermost install
// puts it in, the matching last remove takes it out. Main thread only.
//
//   ScopedCenterHook centring;  // the boxes shown meanwhile are centred
#pragma once

#include <optional>

#include "ui/cbt_hook.h"
#include "ui/geometry.h"

namespace velor::navi {

// The hook handle (0 when none) and the use count, with the rules of
// InstallCenterHook and RemoveCenterHook below. The process holds one; its
// end removes the hook when it is still installed.
class CenterHookState {
 public:
  CenterHookState() = default;
  ~CenterHookState();
  CenterHookState(const CenterHookState&) = delete;
  CenterHookState& operator=(const CenterHookState&) = delete;

  // With a count of 0 or less installs the hook (this thread, the running
  // program's module); a refusal gives false and leaves the count. On
  // success, or when already installed, the count grows by one.
  bool Install();
  // With no hook or a count of 0 or less: true. Otherwise the count drops
  // by one and, when it was 1, the hook is removed and forgotten; the
  // result is then whether the removal succeeded.
  bool Remove();

  ui::HookHandle Hook() const { return hook_; }
  int Count() const { return count_; }

 private:
  ui::HookHandle hook_ = 0;
  int count_ = 0;
};

// The process's state, through which the hook procedure passes calls on.
CenterHookState& CenterHook();
bool InstallCenterHook();  // CenterHook().Install()
bool RemoveCenterHook();   // CenterHook().Remove()

// Installs the hook for its lifetime (RemoveCenterHook also when an
// exception leaves the scope). A refused install leaves the windows where
// the GUI layer puts them by itself.
class ScopedCenterHook {
 public:
  ScopedCenterHook() { InstallCenterHook(); }
  ~ScopedCenterHook() { RemoveCenterHook(); }
  ScopedCenterHook(const ScopedCenterHook&) = delete;
  ScopedCenterHook& operator=(const ScopedCenterHook&) = delete;
};

// What the hook does to a window being created: a top-level window, while
// `active` (the active window's frame) is known, is centred on it (halves
// truncated toward zero) and kept inside `work_area`, left and top first,
// then right and bottom. Child windows and no active window: untouched.
void CenterNewWindow(ui::CreateWindowRecord& record, const std::optional<ui::Rect>& active,
                     const ui::Rect& work_area);

// The hook procedure: on HCBT_CREATEWND with a record, CenterNewWindow with
// the platform's active window and GetWorkArea; every call passed on.
std::intptr_t CenterHookProc(int code, ui::WindowHandle window, ui::CreateWindowRecord* record);

}  // namespace velor::navi
