// tariffgen --seed N --lines N --out FILE: writes a synthetic tariff source.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tariffgen/tariffgen.h"

// Takes the arguments as flag and value pairs over the default options, builds the source in
// memory and writes it to the output file.
int main(int argc, char** argv) {
  velor::tariffgen::Options options;
  const char* out = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seed"))
      options.seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--lines"))
      options.lines = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
  }
  if (!out || options.lines <= 0) {
    std::fprintf(stderr, "usage: tariffgen [--seed N] [--lines N] --out FILE\n");
    return 2;
  }
  std::ofstream f(out, std::ios::binary);
  f << velor::tariffgen::GenerateSource(options);
  f.close();
  // Tested after close(), so a failed final flush counts too, as does an open that failed earlier.
  if (!f) {
    std::fprintf(stderr, "tariffgen: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
