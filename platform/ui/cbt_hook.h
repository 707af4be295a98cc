// Window-creation hooks of a thread, the stand-in for a thread-local CBT
// hook. While one is installed, the GUI layer hands every new top-level
// dialog and message box of that thread to the hooks before the window
// shows: a creation record with the window's outer size and the place the
// layer would give it. A hook may change the place in the record; the layer
// puts the window where the record says once the hooks return.
//
//   HookHandle h = SetCbtHook(MyProc, GetModuleHandle(ModuleFileName()),
//                             std::this_thread::get_id());
//   ...
//   UnhookCbt(h);
//
// Each hook procedure passes every call on with CallNextCbtHook.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "ui/geometry.h"
#include "ui/platform.h"

namespace velor::ui {

using HookHandle = std::uintptr_t;    // 0: none
using ModuleHandle = std::uintptr_t;  // 0: none

// The hook code of a window being created.
inline constexpr int HCBT_CREATEWND = 3;

// What a hook sees of a window being created (and may change: x, y).
struct CreateWindowRecord {
  int x = 0;           // outer top-left, screen coordinates
  int y = 0;
  int cx = 0;          // outer width and height, frame included
  int cy = 0;
  bool child = false;  // a child window (WS_CHILD), not a top-level one
};

using CbtHookProc = std::intptr_t (*)(int code, WindowHandle window, CreateWindowRecord* record);

// The running program's own file name, "" when it cannot be read.
std::string ModuleFileName();
// The handle of the module whose file is `file_name`: nonzero when it names
// the running program, 0 otherwise.
ModuleHandle GetModuleHandle(std::string_view file_name);

// Installs `proc` ahead of the thread's other hooks. 0 when refused: no
// procedure, no module, a thread other than the calling one, or a refusal
// set with RefuseCbtHooks.
HookHandle SetCbtHook(CbtHookProc proc, ModuleHandle module, std::thread::id thread);
// Removes a hook of the calling thread; false for 0, an unknown or removed
// handle, or another thread's hook.
bool UnhookCbt(HookHandle hook);
// Passes a call on to the hook installed before `hook` on this thread; 0
// when there is none.
std::intptr_t CallNextCbtHook(HookHandle hook, int code, WindowHandle window,
                              CreateWindowRecord* record);
// Whether the calling thread has a hook installed.
bool HasCbtHooks();

// For the GUI layer: the place a new top-level window of outer size `size`
// gets. The layer proposes `proposed`; the calling thread's hooks, newest
// first, may move it.
Point PlaceNewWindow(WindowHandle window, Point proposed, Size size);

// Test seam: the next `count` calls of SetCbtHook are refused.
void RefuseCbtHooks(int count);

}  // namespace velor::ui
