// A program for tests of program starts: it writes what it was given to the
// file named by SPAWN_PROBE_OUT ("cwd=<folder>", "fds=<open descriptors>",
// "signals=<blocked ones>[ pipe-ignored]", then one "arg=<argument>" line
// per argument from argv[1] on) and ends
// with the exit status in SPAWN_PROBE_EXIT (0 when unset).
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const char* out_name = std::getenv("SPAWN_PROBE_OUT");
  if (!out_name) return 120;
  std::vector<int> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int fd = std::atoi(e->d_name);
      if (fd != dirfd(d)) fds.push_back(fd);
    }
    closedir(d);
  }
  std::sort(fds.begin(), fds.end());
  std::string text;
  char cwd[4096];
  text += "cwd=" + std::string(getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
  text += "fds=";
  for (std::size_t i = 0; i < fds.size(); ++i) text += (i ? "," : "") + std::to_string(fds[i]);
  text += "\n";
  text += "signals=";
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (int sig = 1; sig < 32; ++sig)
    if (sigismember(&blocked, sig)) text += std::to_string(sig) + ",";
  struct sigaction pipe_action {};
  sigaction(SIGPIPE, nullptr, &pipe_action);
  if (pipe_action.sa_handler == SIG_IGN) text += " pipe-ignored";
  text += "\n";
  for (int i = 1; i < argc; ++i) text += "arg=" + std::string(argv[i]) + "\n";
  // Written whole under another name, then renamed: a reader never sees half.
  std::string tmp = std::string(out_name) + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return 121;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::rename(tmp.c_str(), out_name);
  const char* code = std::getenv("SPAWN_PROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
