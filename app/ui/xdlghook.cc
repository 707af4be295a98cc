/*
 * Shares one counted window-creation hook across the process and uses it to place new top-level
 * windows. Install and Remove go through a single state object. While the hook is in, the
 * procedure writes the new position into the creation record first and then passes the call on, so
 * later hooks see the changed record.
 */
#include "ui/xdlghook.h"

#include <thread>

#include "ui/xwutil.h"

namespace velor::navi {

CenterHookState::~CenterHookState() {
  if (hook_ != 0) ui::UnhookCbt(hook_);
}

bool CenterHookState::Install() {
  if (count_ <= 0) {
    const ui::ModuleHandle module = ui::GetModuleHandle(ui::ModuleFileName());
    const ui::HookHandle hook =
        module != 0 ? ui::SetCbtHook(CenterHookProc, module, std::this_thread::get_id()) : 0;
    if (hook == 0) return false;
    hook_ = hook;
  }
  ++count_;
  return true;
}

bool CenterHookState::Remove() {
  if (hook_ == 0 || count_ <= 0) return true;
  // A nested user only lowers the count: 2 becomes 1 and the hook stays, while 1 becomes 0 and
  // goes on to the removal.
  if (--count_ > 0) return true;
  const bool removed = ui::UnhookCbt(hook_);
  // Cleared even after a failed removal, so the destructor does not try again.
  hook_ = 0;
  return removed;
}

CenterHookState& CenterHook() {
  static CenterHookState state;
  return state;
}

bool InstallCenterHook() {
  return CenterHook().Install();
}

bool RemoveCenterHook() {
  return CenterHook().Remove();
}

void CenterNewWindow(ui::CreateWindowRecord& record, const std::optional<ui::Rect>& active,
                     const ui::Rect& work_area) {
  if (record.child || !active) return;
  const ui::Point at = ui::CentredInside({record.cx, record.cy}, *active, work_area);
  record.x = at.x;
  record.y = at.y;
}

std::intptr_t CenterHookProc(int code, ui::WindowHandle window, ui::CreateWindowRecord* record) {
  if (code == ui::HCBT_CREATEWND && record != nullptr && !record->child) {
    const std::optional<ui::WindowInfo> active = ui::Platform().ActiveWindow();
    ui::Rect area;
    GetWorkArea(area);
    CenterNewWindow(*record, active ? std::optional(active->frame) : std::nullopt, area);
  }
  return ui::CallNextCbtHook(CenterHook().Hook(), code, window, record);
}

}  // namespace velor::navi
