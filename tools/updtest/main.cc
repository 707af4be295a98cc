// velor_updtest: the loopback update server as a program, for the benchmark
// and for trying the updater by hand. Serves one archive on 127.0.0.1:
//
//   velor_updtest <archive.zip> <app> <module> <version> <update>
//
// prints "port <n>" and answers QUERY with that component on offer, UPDATE
// with the archive (with its length) and acknowledgements with -201, until
// stdin closes.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "server.h"

int main(int argc, char** argv) {
  using namespace velor::updtest;
  if (argc != 6) {
    std::fprintf(stderr, "usage: velor_updtest <archive.zip> <app> <module> <version> <update>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string archive = bytes.str();
  const std::string module =
      std::string(argv[2]) + "|" + argv[3] + "|" + argv[4] + "|" + argv[5] + "|20240101|Componente";
  Server server;
  server.SetHandler([&](const Request& r) {
    std::string what = r.Header("VELORUPDATERWHAT");
    if (what == "QUERY") return StatusReply(-202, {"VELORUPDATERMODULE: " + module});
    if (what == "UPDATE") return StatusReply(-202, {}, archive);
    return StatusReply(-201);
  });
  std::printf("port %d\n", server.port());
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}
