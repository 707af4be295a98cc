// The fatal path of a library: consistency failures that end the process.
// Each library that links this module has its own handler and hooks: the
// engine installs its message-box handler (status 34), the duty library
// leaves none and reports on the standard error stream (status 2).
//
// Fatal(status, format, ...) formats the text (cp850) with this module's
// formatter (the bare template when formatting fails), then:
//  - with a handler installed: calls it with the text and the status. The
//    handler may end the process itself or throw to unwind (fuzz targets and
//    tests do); if it returns, the process exits with the status;
//  - with none: runs the exit hook when it is on, writes the text to stderr
//    converted to UTF-8, and exits with the status.
// The process ends through std::exit, so atexit routines run.
#pragma once

#include <cstdarg>

namespace velor::util {

// `text` is the formatted message in cp850; it is valid during the call only.
using FatalHandler = void (*)(const char* text, int status);
using ExitHook = void (*)();
// Called with the Windows beep type (0 on the fatal path); default: nothing.
using BeepHook = void (*)(unsigned type);

// Installs `handler` when `on`, none otherwise (the handler is then ignored).
void SetFatalHandler(bool on, FatalHandler handler);
FatalHandler GetFatalHandler();

// Installs `hook` when `on` (and removes it otherwise); returns whether a hook
// is now on. The hook runs before a fatal exit without handler.
bool SetExitHook(bool on, ExitHook hook);
bool ExitHookOn();

// Replaces the beep routine (null restores the silent default); Beep calls it.
void SetBeepHook(BeepHook hook);
void Beep(unsigned type);

[[noreturn]] void Fatal(int status, const char* format, ...);
[[noreturn]] void VFatal(int status, const char* format, va_list args);

// Waits `milliseconds`, resuming after signals until the time is up.
void SleepMs(unsigned milliseconds);

}  // namespace velor::util
