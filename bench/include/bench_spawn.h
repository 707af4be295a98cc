// Other programs run to their end by the benchmarks that compare against
// them (the updater, curl, unzip): wall time, peak RSS and exit code.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

}  // namespace velor::bench
