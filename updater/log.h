// The updater's log: levelled, time-stamped lines to the log file
// ("updater.log" in the root folder, "-log") and/or stdout ("-console").
//
// Line: "%d %d-%02.2d-%02.2d %02.2d:%02.2d:%02.2d " (level, local date and
// time), then the formatted message, which brings its own line end; a line
// is at most kLogLineMax bytes (a longer message is cut to fill exactly that
// many, and then has no line end). A line is written when the set level is
// -1 or at least the line's level; level 0 writes nothing.
//
// The log is process-wide and safe from any thread: lines are written whole
// under one lock, so lines of two threads never mix. A call made from
// inside the sink (on the thread that is writing) is dropped, as is any call
// before XLogInit or after XLogTerm. The file gets the bytes as they are
// given (Windows-1252 texts, as on Windows); the console gets them in UTF-8.
#pragma once

#include <cstdarg>
#include <ctime>
#include <mutex>

namespace velor::updater {

struct XUpdaterState;

inline constexpr int kLogLineMax = 4096;

// The sink: formats and writes one line for `context`.
using XLogSink = void (*)(int level, const char* format, va_list args, XUpdaterState* context);

// Turns the log on. Called first by the program entry.
void XLogInit();
// Turns it off; later calls are dropped. Called last.
void XLogTerm();
// Sets level, sink and context under the lock; (0, null, state) detaches.
void XLogSetSink(int level, XLogSink sink, XUpdaterState* context);
// Sets the level alone and returns the one before.
int XLogSetLevel(int level);
// Formats and writes one line through the sink when the log is on, a sink
// is set, this thread is not inside the sink and the level passes.
void XLogPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The sink of a run: writes the line to the state's log file with
// XUPD_LOGFILE and to its console with XUPD_CONSOLE; write errors are
// ignored.
void XLogWrite(int level, const char* format, va_list args, XUpdaterState* state);

// For a state and a positive code: "%s%sCodigo: %d.%s%s\r\n" at level 2 with
// the prefix (or nothing), ". " after a non-empty prefix, the code, and a
// blank and the code's text when it has one (XGetErrorText, or "Estado HTTP
// %u." for a result that came from an HTTP status).
void XLogErrorCode(const XUpdaterState* state, const char* prefix, int code);
// For a non-zero code: "Error en archivo descargado. Codigo: %d.\r\n" at 2.
void XLogZipError(int code);

// The clock of the time stamps (time(nullptr) by default; null restores
// it). Local time follows TZ. For tests.
using XLogClock = std::time_t (*)();
void XLogSetClock(XLogClock clock);

// The lock under which lines are written; held to close an output that a
// line might be written to.
std::mutex& XLogLock();

}  // namespace velor::updater
