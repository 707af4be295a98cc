// The process's resident size, for the benchmarks' memory figures.
#pragma once

#include <unistd.h>

#include <fstream>

namespace velor::bench {

// Resident set size in kilobytes (/proc/self/statm).
inline long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace velor::bench
