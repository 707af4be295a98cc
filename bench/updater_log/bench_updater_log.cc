// The updater's log: 10^6 lines of level 7 at set level 5 (each dropped)
// against the same lines written at level 7, and 10^6 level-5 lines into
// the log file against snprintf and one write(2) per line of the same
// texts. Prints the two ratios:
//   updater.log.dropped_vs_written  (goal <= 0.1)
//   updater.log.vs_write            (goal <= 1.5)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench_figures.h"
#include "log.h"
#include "state.h"

namespace {

using namespace velor::updater;

constexpr int kLines = 1000000;
const char* const kName = "datos/FILE-I.IDF";

void LogLines(int level) {
  for (int i = 0; i < kLines; ++i)
    XLogPrint(level, "Archivo: \"%s\". Longitud: %lu.\r\n", kName, static_cast<unsigned long>(i));
}

// The same texts, time stamp included, each made and written by hand (the
// stamp remade only when the second changes, as the log does).
void PlainLines(int fd) {
  char line[kLogLineMax + 1];
  std::time_t stamped = -1;
  std::tm local{};
  for (int i = 0; i < kLines; ++i) {
    std::time_t now = std::time(nullptr);
    if (now != stamped) {
      localtime_r(&now, &local);
      stamped = now;
    }
    int n = std::snprintf(line, sizeof line,
                          "%d %d-%02d-%02d %02d:%02d:%02d Archivo: \"%s\". Longitud: %lu.\r\n", 5,
                          local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, kName, static_cast<unsigned long>(i));
    if (::write(fd, line, static_cast<std::size_t>(n)) != n) std::abort();
  }
}

int OpenEmpty(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "velor-updlog-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  XUpdaterState state;
  state.Set(XUPD_LOGFILE);
  XLogInit();

  auto into_log = [&](int set_level, int line_level) {
    state.logFile = OpenEmpty(dir + "/updater.log");
    XLogSetSink(set_level, XLogWrite, &state);
    double ms = velor::bench::BestMs(3, [&] { LogLines(line_level); });
    XLogSetSink(0, nullptr, &state);
    ::close(state.logFile);
    return ms;
  };
  const double dropped = into_log(5, 7);
  const double written = into_log(7, 7);
  const double logged = into_log(5, 5);
  const double plain = velor::bench::BestMs(3, [&] {
    int fd = OpenEmpty(dir + "/plain.log");
    PlainLines(fd);
    ::close(fd);
  });

  XLogTerm();
  std::filesystem::remove_all(dir);
  velor::bench::Figure("updater.log.dropped_vs_written", dropped / written);
  velor::bench::Figure("updater.log.vs_write", logged / plain);
  return 0;
}
