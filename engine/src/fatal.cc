/*
 * Turns fatal engine errors into a message and the end of the process. DbFatal runs the registered
 * cleanup, records the code and formats the text, then hands it to the shared fatal routine, for
 * which EngineHandler is installed as handler. The handler converts the text, shows it through the
 * replaceable message hook and exits.
 */
#include "fatal.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "env.h"
#include "util/fatal.h"
#include "util/format.h"

namespace velor::engine {
namespace {

void DefaultMessageBox(const char* ansi_text, const char* /*title*/) {
  std::string utf8 = codepage::ToUtf8(codepage::Page::Cp1252, ansi_text);
  utf8 += '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

MessageBoxHook g_message_box = DefaultMessageBox;
FatalCleanup g_cleanup = nullptr;
void* g_cleanup_arg = nullptr;

void EngineHandler(const char* text, int status) {
  util::Beep(0);
  std::string ansi = codepage::OemToAnsi(text);
  g_message_box(ansi.c_str(), "Error");
  // There is no message loop in the library to post a quit message to.
  if (ProcessExiting()) _exit(status);
  MarkProcessExiting();
  std::exit(status);
}

// Installed when the library loads.
const bool g_installed = (InstallEngineFatalHandler(), true);

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  g_message_box = hook ? hook : DefaultMessageBox;
}

void InstallEngineFatalHandler() {
  util::SetFatalHandler(true, EngineHandler);
}

void SetFatalCleanup(FatalCleanup fn, void* arg) {
  g_cleanup = fn;
  g_cleanup_arg = fn ? arg : nullptr;
}

void DbFatal(DbEnvironment* env, std::int32_t code, const char* format, ...) {
  (void)g_installed;
  if (FatalCleanup fn = g_cleanup) {
    void* arg = g_cleanup_arg;
    // Unhooked before it runs, so a fatal error inside the cleanup cannot start it again.
    SetFatalCleanup(nullptr, nullptr);
    fn(arg);
  }
  // Stored after the cleanup, whose own operations might otherwise overwrite the code.
  if (env) env->last_error = code;
  va_list args;
  va_start(args, format);
  std::string text = util::VFormatString(format, args);
  va_end(args);
  if (text.empty()) text = format;
  // Passed through "%s" so that percent signs in the finished text are not read as conversions.
  util::Fatal(kFatalStatus, "%s", text.c_str());
}

// Unlike DbFatal, runs no cleanup and records no last error.
void DbFatalStatus2(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = util::VFormatString(format, args);
  va_end(args);
  if (text.empty()) text = format;
  util::Fatal(kFatalStatusNoSupport, "%s", text.c_str());
}

}  // namespace velor::engine
