// A stand-in program for the tests of the update roads. What it does comes
// from the environment, so that the same binary serves as updater copy,
// setup program and notifier:
//   STUB_RECORD  file that gets one line per argv entry, then "cwd=<folder>"
//                and "fds=<open descriptors>"
//   STUB_SEND    "quit" datagram text sent to the -notif: port before the
//                exit (C escapes not supported; "NUL" appends a NUL byte);
//                after a "quit" the stub waits, as the updater does, until
//                the -notif: lock file is no longer held
//   STUB_SIGNAL  a signal number the stub kills itself with
//   STUB_EXIT    the exit code (default 0); "arg" exits with 0 for
//                "-install", 3 for "-remove" and 5 otherwise
//   STUB_SLEEP_MS how long to wait before acting
//   STUB_COUNT   file that gets one line appended per run
//   STUB_REMOVE  a folder removed (with its contents) before the exit
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// True while another process holds `path` locked (a file that is gone is
// held by nobody).
bool Held(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  close(fd);
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "-notif:", 7) == 0) port = argv[i] + 7;
  if (const char* record = std::getenv("STUB_RECORD")) {
    if (FILE* f = std::fopen(record, "w")) {
      for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      char cwd[4096] = "";
      if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
      std::fprintf(f, "cwd=%s\nfds=", cwd);
      int own = fileno(f);
      if (DIR* d = opendir("/proc/self/fd")) {
        int dfd = dirfd(d);
        while (dirent* e = readdir(d)) {
          if (e->d_name[0] == '.') continue;
          int fd = std::atoi(e->d_name);
          if (fd != own && fd != dfd) std::fprintf(f, "%d,", fd);
        }
        closedir(d);
      }
      std::fprintf(f, "\n");
      std::fclose(f);
    }
  }
  if (const char* count = std::getenv("STUB_COUNT")) {
    if (FILE* f = std::fopen(count, "a")) {
      std::fprintf(f, "run\n");
      std::fclose(f);
    }
  }
  if (const char* ms = std::getenv("STUB_SLEEP_MS")) usleep(std::atoi(ms) * 1000);
  if (const char* text = std::getenv("STUB_SEND"); text && !port.empty()) {
    std::string data = text;
    if (data.size() >= 3 && data.compare(data.size() - 3, 3, "NUL") == 0) {
      data.resize(data.size() - 3);
      data.push_back('\0');
    }
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(std::atoi(port.c_str())));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
    // A quit request: the listener acts on it and ends, letting its lock
    // go, and this stub does not end first (bounded, should the listener
    // never end). A look-alike text is given the time a listener would
    // need to act on it wrongly before the stub's exit ends the wait.
    const std::size_t bar = port.find('|');
    if ((data == "quit" || data == std::string("quit", 5)) && bar != std::string::npos) {
      const std::string lock = port.substr(bar + 1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (Held(lock) && std::chrono::steady_clock::now() < deadline) usleep(10 * 1000);
    } else if (data.rfind("quit", 0) == 0) {
      usleep(1500 * 1000);
    }
  }
  if (const char* folder = std::getenv("STUB_REMOVE")) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  if (const char* sig = std::getenv("STUB_SIGNAL")) raise(std::atoi(sig));
  const char* code = std::getenv("STUB_EXIT");
  if (code && std::strcmp(code, "arg") == 0) {
    std::string a = argc > 1 ? argv[1] : "";
    return a == "-install" ? 0 : a == "-remove" ? 3 : 5;
  }
  return code ? std::atoi(code) : 0;
}
