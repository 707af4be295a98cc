// acodedump: parses one duty record and prints the parse result and the
// canonical dump of the measure record.
//
//   acodedump [-z] (-f FILE | TEXT) [-c FILE | -C TEXT]
//
// TEXT is the record with \xNN escapes for any byte (the 3 reference bytes of
// a main record may be \x00) and \\ for a backslash; FILE holds the raw
// record. -z sets the zero-base flag; -c / -C add a Canary record.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "acode_check.h"
#include "vask32.h"

namespace {

std::optional<std::string> Unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s != '\\') {
      out += *s;
      continue;
    }
    if (s[1] == '\\') {
      out += '\\';
      ++s;
    } else if (s[1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[2])) &&
               std::isxdigit(static_cast<unsigned char>(s[3]))) {
      out += static_cast<char>(std::stoi(std::string(s + 2, 2), nullptr, 16));
      s += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Usage() {
  std::fprintf(stderr, "usage: acodedump [-z] (-f FILE | TEXT) [-c FILE | -C TEXT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool zero_base = false;
  std::optional<std::string> main_text, canary;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "-z") {
      zero_base = true;
    } else if (a == "-f" && has_value) {
      main_text = ReadFile(argv[++i]);
      if (!main_text) return std::fprintf(stderr, "acodedump: cannot read %s\n", argv[i]), 2;
    } else if ((a == "-c" || a == "-C") && has_value) {
      canary = a == "-c" ? ReadFile(argv[++i]) : Unescape(argv[++i]);
      if (!canary) return std::fprintf(stderr, "acodedump: bad Canary record %s\n", argv[i]), 2;
    } else if (!main_text && a[0] != '-') {
      main_text = Unescape(argv[i]);
      if (!main_text) return std::fprintf(stderr, "acodedump: bad escape in %s\n", argv[i]), 2;
    } else {
      return Usage();
    }
  }
  if (!main_text) return Usage();
  // The parser's contract: 14 bytes of key and reference, 11 of a Canary key.
  if (main_text->size() < 14 || (canary && canary->size() < 11)) {
    std::fprintf(stderr, "acodedump: record shorter than its key\n");
    return 2;
  }
  ACode* ac = ACodeAlloc(1);
  int code = ReadACode(main_text->c_str(), ac, zero_base, zero_base ? 7 : 6);
  std::printf("main %d\n", code);
  if (code == 0 && canary) {
    code = ReadACodeCAN(canary->c_str(), ac);
    std::printf("canary %d\n", code);
  }
  if (code == 0) {
    std::string fault = vask::testing::CheckACode(ac);
    if (!fault.empty()) std::printf("check %s\n", fault.c_str());
    std::fputs(vask::testing::DumpACode(ac).c_str(), stdout);
  }
  ACodeFree(ac);
  return code == 0 ? 0 : 1;
}
