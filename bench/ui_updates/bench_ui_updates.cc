// The update wait as the user feels it: how soon the program ends after the
// updater's quit datagram (in 125 ms poll periods), and how little CPU the
// two waits take while a helper runs for 2 s (CPU time over wall time).
// The helper is the system shell, so the figures need no stub program; the
// quit is sent by this program to the port the shell was given.
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench_figures.h"
#include "ui/headless/headless.h"
#include "windows/update_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template <typename F>
double CpuOverWall(F&& wait) {
  double cpu = CpuSeconds();
  auto start = Clock::now();
  wait();
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return (CpuSeconds() - cpu) / wall;
}

// One quit: a child runs the listening wait on a shell that writes its
// "-notif:" argument to `file` and sleeps; the datagram goes to that port.
double QuitLatencyMs(const std::string& dir) {
  std::string file = dir + "notif";
  unlink(file.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    velor::ui::headless::Headless ui;
    int code = 0;
    velor::navi::RunAndListen(
        {"/bin/sh", "-c",
         "printf %s \"$0\" > " + file + ".tmp; mv " + file + ".tmp " + file + "; sleep 10"},
        "", dir, {}, &code);
    _exit(3);
  }
  std::string notif;
  for (int i = 0; i < 500 && notif.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(file) >> notif;
  }
  int port = notif.size() > 7 ? std::stoi(notif.substr(7)) : 0;
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<unsigned short>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto sent = Clock::now();
  sendto(s, "quit", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

}  // namespace

using velor::bench::Figure;

int main() {
  char pattern[] = "/tmp/bench-upd-XXXXXX";
  std::string dir = std::string(mkdtemp(pattern)) + "/";
  double total = 0;
  constexpr int kTrials = 20;
  for (int i = 0; i < kTrials; ++i) total += QuitLatencyMs(dir);
  Figure("ui.update.quit_latency.periods", total / kTrials / 125.0);

  velor::ui::headless::Headless ui;
  int code = 0;
  Figure("ui.update.cpu_over_wall.listen", CpuOverWall([&] {
           velor::navi::RunAndListen({"/bin/sh", "-c", "sleep 2"}, "", dir, {}, &code);
         }));
  Figure("ui.update.cpu_over_wall.wait", CpuOverWall([&] {
           velor::navi::RunAndWait({"/bin/sleep", "2"}, &code);
         }));
  std::string cmd = "rm -rf " + dir;
  return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
