// The engine's fatal diagnostics: consistency and I/O failures inside the
// index and data-file code end the process after a message.
//
// The engine's handler (installed when the library loads) beeps, converts the
// cp850 text to ANSI (1252), hands it to the message-box hook with the title
// "Error", and ends the process with exit(status), so exit routines still run
// (the default environment's cache is written); a fatal raised while the
// process is already exiting ends it with _exit(status). Tests and fuzz
// targets may install a handler of their own through util::SetFatalHandler
// (one that throws unwinds instead of exiting).
#pragma once

#include <cstdint>

namespace velor::engine {

struct DbEnvironment;

inline constexpr int kFatalStatus = 34;
inline constexpr int kFatalStatusNoSupport = 2;

// Shows `ansi_text` (Windows-1252) in a message box titled `title`. The
// default writes the text, in UTF-8, and a line feed to stderr.
using MessageBoxHook = void (*)(const char* ansi_text, const char* title);
void SetMessageBoxHook(MessageBoxHook hook);  // nullptr restores the default

// Stores `code` as the last error of `env` (when non-null), formats the cp850
// `format` with the engine's formatter and ends the process with status 34.
[[noreturn]] void DbFatal(DbEnvironment* env, std::int32_t code, const char* format, ...);
// The two diagnostics that end with status 2 and set no code.
[[noreturn]] void DbFatalStatus2(const char* format, ...);

// Work to do before a fatal diagnostic ends the process: an update operation
// on a shared handle puts both files back as they were. `fn(arg)` runs once,
// at the next DbFatal (and is removed first, so a fatal inside it does not
// run it again); nullptr removes it.
using FatalCleanup = void (*)(void* arg);
void SetFatalCleanup(FatalCleanup fn, void* arg);

// Installs the engine's handler (done when the library loads; tests that
// replaced it call this to put it back).
void InstallEngineFatalHandler();

}  // namespace velor::engine
