// Writes the checker's sound fixtures as fuzz seeds: u32 index length,
// index image, record image. Usage: write_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "good_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (const fixture::Pair& p : fixture::AllGood()) {
    std::string name = std::string(argv[1]) + "/seed-" + p.name;
    for (char& c : name)
      if (c == ' ') c = '-';
    std::ofstream out(name, std::ios::binary);
    uint32_t n = static_cast<uint32_t>(p.idf.size());
    const char len[4] = {static_cast<char>(n), static_cast<char>(n >> 8),
                         static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
    out.write(len, 4);
    out.write(reinterpret_cast<const char*>(p.idf.data()),
              static_cast<std::streamsize>(p.idf.size()));
    out.write(reinterpret_cast<const char*>(p.dtf.data()),
              static_cast<std::streamsize>(p.dtf.size()));
    if (!out) return 1;
  }
  return 0;
}
