/*
 * Keeps one process-wide list of window-creation hooks, each tagged with its thread, and lets them
 * move a window before it shows. PlaceNewWindow calls only the thread's newest hook; an older one
 * runs when a procedure passes its own handle to CallNextCbtHook. The list, the handle counter and
 * the refusal count share one mutex, which is released before a procedure runs.
 */
#include "ui/cbt_hook.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "path/path.h"

namespace velor::ui {

namespace {

struct CbtHookEntry {
  HookHandle handle;
  CbtHookProc proc;
  std::thread::id thread;
};

// Every thread's hooks, oldest first. Never destroyed: a hook may still be
// removed while the program's static objects are destroyed.
struct CbtHookList {
  std::mutex lock;
  std::vector<CbtHookEntry> list;
  // Counts up from 1, so 0 keeps meaning none.
  HookHandle next = 1;
  int refusals = 0;
};

CbtHookList& AllCbtHooks() {
  static CbtHookList* hooks = new CbtHookList;
  return *hooks;
}

// The procedure of the newest hook of this thread older than `after` (0:
// the newest of all).
std::optional<CbtHookEntry> NextCbtHook(HookHandle after) {
  // Returns a copy, so the lock is free again when the caller runs the procedure, which may itself
  // use these functions; std::mutex is not recursive.
  CbtHookList& h = AllCbtHooks();
  std::lock_guard guard(h.lock);
  const auto self = std::this_thread::get_id();
  // With handles 1, 3 and 5 on this thread, `after` 5 yields 3, while 1 or a removed handle yields
  // nothing. A procedure must therefore pass the call on before it unhooks itself.
  bool past = after == 0;
  for (auto it = h.list.rbegin(); it != h.list.rend(); ++it) {
    if (it->thread != self) continue;
    if (past) return *it;
    if (it->handle == after) past = true;
  }
  return std::nullopt;
}

// The module handle of the running program.
constexpr ModuleHandle kProgramModule = 0x400000;

}  // namespace

std::string ModuleFileName() {
  return path::ProgramPath();
}

ModuleHandle GetModuleHandle(std::string_view file_name) {
  if (file_name.empty()) return 0;
  std::error_code error;
  // Compares the files, not the spelling of the paths, so a link to the program matches too; the
  // error argument avoids an exception for a missing file.
  const bool same = std::filesystem::equivalent(std::filesystem::path(file_name),
                                                "/proc/self/exe", error);
  return same && !error ? kProgramModule : 0;
}

HookHandle SetCbtHook(CbtHookProc proc, ModuleHandle module, std::thread::id thread) {
  CbtHookList& h = AllCbtHooks();
  std::lock_guard guard(h.lock);
  // Checked before the arguments, so an invalid call uses up a refusal too.
  if (h.refusals > 0) {
    --h.refusals;
    return 0;
  }
  if (!proc || module == 0 || thread != std::this_thread::get_id()) return 0;
  const HookHandle handle = h.next++;
  h.list.push_back({handle, proc, thread});
  return handle;
}

bool UnhookCbt(HookHandle hook) {
  CbtHookList& h = AllCbtHooks();
  std::lock_guard guard(h.lock);
  const auto self = std::this_thread::get_id();
  for (auto it = h.list.begin(); it != h.list.end(); ++it)
    if (it->handle == hook && it->thread == self) {
      h.list.erase(it);
      return true;
    }
  return false;
}

std::intptr_t CallNextCbtHook(HookHandle hook, int code, WindowHandle window,
                              CreateWindowRecord* record) {
  // NextCbtHook reads 0 as "start at the newest", which would restart the chain.
  if (hook == 0) return 0;
  const std::optional<CbtHookEntry> next = NextCbtHook(hook);
  return next ? next->proc(code, window, record) : 0;
}

bool HasCbtHooks() {
  return NextCbtHook(0).has_value();
}

Point PlaceNewWindow(WindowHandle window, Point proposed, Size size) {
  const std::optional<CbtHookEntry> first = NextCbtHook(0);
  if (!first) return proposed;
  CreateWindowRecord record{proposed.x, proposed.y, size.width, size.height, false};
  first->proc(HCBT_CREATEWND, window, &record);
  return {record.x, record.y};
}

void RefuseCbtHooks(int count) {
  CbtHookList& h = AllCbtHooks();
  std::lock_guard guard(h.lock);
  h.refusals = count;
}

}  // namespace velor::ui
