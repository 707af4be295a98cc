#include "log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "codepage/codepage.h"
#include "errtext.h"
#include "state.h"

namespace velor::updater {
namespace {

std::mutex g_lock;
// -1: off; 0: on. Checked before the lock so that a dropped call costs
// nothing but a load.
std::atomic<int> g_active{-1};
std::atomic<int> g_level{0};
XLogSink g_sink = nullptr;
XUpdaterState* g_context = nullptr;
std::atomic<XLogClock> g_clock{nullptr};
// Set while this thread writes a line: calls from inside the sink return.
thread_local bool t_writing = false;

bool LevelPasses(int set, int level) {
  return set == -1 || (set != 0 && set >= level);
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The time-stamp prefix of the last second seen, reused within it.
struct StampCache {
  std::time_t when = -1;
  char text[40] = {};
  int length = 0;
};

// Used under the log lock. Each log session starts it empty, so that a stamp
// never outlives the time zone it was written in.
StampCache g_stamp;

}  // namespace

std::mutex& XLogLock() {
  return g_lock;
}

void XLogInit() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_stamp = StampCache{};
  g_active.store(0);
}

void XLogTerm() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_active.store(-1);
}

void XLogSetSink(int level, XLogSink sink, XUpdaterState* context) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_level.store(level);
  g_sink = sink;
  g_context = context;
}

int XLogSetLevel(int level) {
  return g_level.exchange(level);
}

void XLogSetClock(XLogClock clock) {
  g_clock.store(clock);
}

void XLogPrint(int level, const char* format, ...) {
  if (g_active.load(std::memory_order_relaxed) < 0 || t_writing) return;
  if (!LevelPasses(g_level.load(std::memory_order_relaxed), level)) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_active.load() < 0 || !g_sink || !LevelPasses(g_level.load(), level)) return;
  t_writing = true;
  va_list args;
  va_start(args, format);
  g_sink(level, format, args, g_context);
  va_end(args);
  t_writing = false;
}

void XLogWrite(int level, const char* format, va_list args, XUpdaterState* state) {
  if (!state) return;
  std::uint32_t flags = state->flags.load();
  bool to_file = (flags & XUPD_LOGFILE) && state->logFile >= 0;
  bool to_console = (flags & XUPD_CONSOLE) && state->console >= 0;
  if (!to_file && !to_console) return;

  // Called under the log lock: the cache needs no lock of its own.
  StampCache& cache = g_stamp;
  XLogClock clock = g_clock.load();
  std::time_t now = clock ? clock() : std::time(nullptr);
  if (now != cache.when) {
    std::tm local{};
    localtime_r(&now, &local);
    // "%02d" writes what the system's "%02.2d" writes (two digits at least).
    cache.length = std::snprintf(cache.text, sizeof cache.text, "%d-%02d-%02d %02d:%02d:%02d ",
                                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
    cache.when = now;
  }
  char line[kLogLineMax + 1];
  int head = std::snprintf(line, sizeof line, "%d %s", level, cache.text);
  if (head < 0) return;
  int body = std::vsnprintf(line + head, sizeof line - static_cast<std::size_t>(head), format, args);
  if (body < 0) return;
  std::size_t length = static_cast<std::size_t>(head) + static_cast<std::size_t>(body);
  if (length > static_cast<std::size_t>(kLogLineMax)) length = kLogLineMax;
  if (to_file) WriteAll(state->logFile, line, length);
  if (to_console) {
    // The terminal speaks UTF-8; the file keeps the system's bytes.
    std::string text = codepage::ToUtf8(codepage::Page::Cp1252, std::string_view(line, length));
    WriteAll(state->console, text.data(), text.size());
  }
}

void XLogErrorCode(const XUpdaterState* state, const char* prefix, int code) {
  if (!state || code <= 0) return;
  std::string text = ResultText(state, code);
  const char* p = prefix ? prefix : "";
  XLogPrint(2, "%s%sCodigo: %d.%s%s\r\n", p, *p ? ". " : "", code, text.empty() ? "" : " ",
            text.c_str());
}

void XLogZipError(int code) {
  if (code != 0) XLogPrint(2, "Error en archivo descargado. Codigo: %d.\r\n", code);
}

}  // namespace velor::updater
