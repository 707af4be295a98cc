/*
 * Formats a message, reports it and ends the process. Fatal packs its arguments for VFatal, which
 * hands the text to the handler if one is set, or else writes it to stderr. The handler and hooks
 * are plain globals without a lock, so they belong in the setup before other threads start.
 * SleepMs stands apart and shares none of this.
 */
#include "util/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "codepage/codepage.h"
#include "util/format.h"

namespace velor::util {
namespace {

// This library's copy of the fatal-path state.
FatalHandler g_handler = nullptr;
ExitHook g_exit_hook = nullptr;
BeepHook g_beep = nullptr;

}  // namespace

void SetFatalHandler(bool on, FatalHandler handler) {
  g_handler = on ? handler : nullptr;
}
FatalHandler GetFatalHandler() {
  return g_handler;
}

bool SetExitHook(bool on, ExitHook hook) {
  g_exit_hook = on ? hook : nullptr;
  return g_exit_hook != nullptr;
}
bool ExitHookOn() {
  return g_exit_hook != nullptr;
}

void SetBeepHook(BeepHook hook) {
  g_beep = hook;
}
void Beep(unsigned type) {
  if (g_beep) g_beep(type);
}

void VFatal(int status, const char* format, va_list args) {
  char* formatted = VFormatAlloc(format, args);
  const char* text = formatted ? formatted : (format ? format : "");
  if (FatalHandler handler = g_handler) {
    // The handler may throw; the formatted text must not leak then.
    struct Holder {
      char* p;
      ~Holder() { std::free(p); }
    } holder{formatted};
    handler(text, status);
    // std::exit does not unwind this frame, so the holder frees the text only when the handler
    // throws.
    std::exit(status);
  }
  if (g_exit_hook) g_exit_hook();
  std::string utf8 = codepage::ToUtf8(codepage::Page::Cp850, text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
  std::free(formatted);
  std::exit(status);
}

void Fatal(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VFatal(status, format, args);
}

void SleepMs(unsigned milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // On a signal nanosleep stores the time still to wait in left, so the next call goes on from
  // there.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace velor::util
