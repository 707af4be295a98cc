// Writes builder records into a folder as fuzz seeds: flag byte, main
// record, line feed, Canary record.
#include <cstdio>
#include <fstream>
#include <string>

#include "dutytext.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s folder count\n", argv[0]);
    return 2;
  }
  int count = std::stoi(argv[2]);
  for (int seed = 1; seed <= count; ++seed) {
    dutytext::Generator gen(static_cast<std::uint32_t>(seed));
    dutytext::MainRecord m = gen.Main();
    dutytext::CanaryRecord c = gen.Canary(m);
    // The reference bytes are made printable: a line feed there would cut the record.
    m.ref = "001";
    auto main_text = dutytext::BuildMain(m);
    auto can = dutytext::BuildCanary(c, static_cast<int>(m.lines.size()));
    if (!main_text || !can) return 1;
    std::ofstream out(std::string(argv[1]) + "/builder-" + std::to_string(seed), std::ios::binary);
    out << (seed % 2 ? '1' : '0') << *main_text << '\n' << *can;
  }
  return 0;
}
