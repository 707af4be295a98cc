// Other programs run to their end by the benchmarks that compare against
// them (the updater, curl, unzip): wall time, peak RSS and exit code.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace velor::bench {

struct ProgramRun {
  double ms = 0;     // wall time
  long rssKib = 0;   // peak resident size
  int exit = -1;     // exit code, -1 when a signal ended it
};

// Runs `args` (the program looked up in PATH) with this process's
// environment and `env` added ("NAME=value"). Aborts when it cannot start.
inline ProgramRun RunProgram(std::vector<std::string> args, std::vector<std::string> env = {}) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::abort();
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) std::abort();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The same, for a program that must succeed: its wall time.
inline double RunOk(std::vector<std::string> args, long* rssKib = nullptr) {
  std::string name = args.front();
  ProgramRun r = RunProgram(std::move(args));
  if (r.exit != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", name.c_str(), r.exit);
    std::abort();
  }
  if (rssKib) *rssKib = r.rssKib;
  return r.ms;
}

// Starts `args` (the program's path first) with its standard output to the
// file `out` (made anew), its errors to /dev/null, and this process's
// environment with `env` ("NAME=value") replacing the values of the same
// names. The child's pid, or -1 when it cannot start; the caller waits.
inline pid_t SpawnToFile(std::vector<std::string> args, const std::vector<std::string>& env,
                         const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> added = env;
  auto replaced = [&](const char* entry) {
    for (const std::string& e : added)
      if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
    return false;
  };
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) envp.push_back(*e);
  for (std::string& e : added) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace velor::bench
