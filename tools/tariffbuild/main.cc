// tariffbuild --source FILE --out DIR [variant options]: writes a tariff data
// directory from a readable source (data/sample/README.md).
//
// Variant options, each repeatable where it names a file:
//   --omit NAME          leave out the index file of table NAME ("CFILE-D")
//   --omit-data FILE     leave out a record file ("FILE-H.DTF")
//   --key-flags NAME:K:F write key K of table NAME with flags F
//   --version TEXT       the data version instead of the source's
//   --no-version         no data-version record
//   --drop NAME:KEY      leave out the records of table NAME with key KEY
//   --body NAME:KEY=TEXT those records' bodies become TEXT (UTF-8; a
//                        backslash, "x" and two hex digits stand for a byte)
//   --damage-lzw NAME:KEY write those compressed bodies damaged
//   --add NAME:KEY=TEXT  add a record of head KEY and body TEXT (both with
//                        the escapes of --body; the head NUL-padded)
// The last four plant faults after the source check, in the order given.
// Exit status: 0 written, 1 refused (the reason and the source place on the
// error stream), 2 bad usage.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tariffbuild/news.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffsrc/text.h"

namespace {

namespace tb = velor::tariffbuild;

int Usage() {
  std::fprintf(stderr,
               "usage: tariffbuild --source FILE --out DIR [--omit TABLE]... "
               "[--omit-data FILE]... [--key-flags TABLE:KEY:FLAGS] [--version TEXT] "
               "[--no-version] [--drop TABLE:KEY]... [--body TABLE:KEY=TEXT]... "
               "[--damage-lzw TABLE:KEY]... [--add TABLE:KEY=TEXT]...\n");
  return 2;
}

bool ParseKeyFlags(const std::string& text, tb::KeyFlagsChange& out) {
  std::size_t a = text.find(':'), b = text.rfind(':');
  if (a == std::string::npos || a == b) return false;
  if (!velor::tariff::TableFromName(text.substr(0, a), out.table)) return false;
  char* end = nullptr;
  out.key = static_cast<int>(std::strtol(text.c_str() + a + 1, &end, 10));
  if (end != text.c_str() + b) return false;
  out.flags = static_cast<int>(std::strtol(text.c_str() + b + 1, &end, 10));
  return *end == 0 && b + 1 < text.size();
}

// "TABLE:KEY" or, with `with_body`, "TABLE:KEY=TEXT".
bool ParseFault(const std::string& text, tb::RecordFault::Kind kind, tb::RecordFault& out) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  if (!velor::tariff::TableFromName(text.substr(0, colon), out.table)) return false;
  out.kind = kind;
  std::string key = text.substr(colon + 1);
  if (kind == tb::RecordFault::kBody || kind == tb::RecordFault::kAdd) {
    const std::size_t eq = key.find('=');
    if (eq == std::string::npos) return false;
    std::string bad;
    if (!velor::tariffsrc::EscapedUtf8ToOem(key.substr(eq + 1), out.body, bad)) {
      std::fprintf(stderr, "tariffbuild: %s: character %s\n",
                   kind == tb::RecordFault::kAdd ? "--add" : "--body", bad.c_str());
      return false;
    }
    key.resize(eq);
  }
  if (kind == tb::RecordFault::kAdd) {
    std::string head, bad;
    if (!velor::tariffsrc::EscapedUtf8ToOem(key, head, bad)) {
      std::fprintf(stderr, "tariffbuild: --add: character %s\n", bad.c_str());
      return false;
    }
    key = head;
  }
  if (key.empty()) return false;
  out.key = key;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, out;
  tb::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--no-version") {
      options.dropVersion = true;
    } else if (!has_value) {
      return Usage();
    } else if (a == "--source") {
      source = argv[++i];
    } else if (a == "--out") {
      out = argv[++i];
    } else if (a == "--omit") {
      velor::tariff::TariffTable t;
      if (!velor::tariff::TableFromName(argv[++i], t)) return Usage();
      options.omitTables.insert(t);
    } else if (a == "--omit-data") {
      options.omitDataFiles.insert(argv[++i]);
    } else if (a == "--key-flags") {
      tb::KeyFlagsChange change;
      if (!ParseKeyFlags(argv[++i], change)) return Usage();
      options.keyFlags = change;
    } else if (a == "--drop" || a == "--body" || a == "--damage-lzw" || a == "--add") {
      tb::RecordFault fault;
      const auto kind = a == "--drop"         ? tb::RecordFault::kDrop
                        : a == "--body"       ? tb::RecordFault::kBody
                        : a == "--damage-lzw" ? tb::RecordFault::kDamageLzw
                                              : tb::RecordFault::kAdd;
      if (!ParseFault(argv[++i], kind, fault)) return Usage();
      options.faults.push_back(fault);
    } else if (a == "--version") {
      options.version = argv[++i];
    } else {
      return Usage();
    }
  }
  if (source.empty() || out.empty()) return Usage();
  try {
    tb::BuildDirectory(velor::tariffsrc::LoadSourceFile(source), out, options);
    tb::WriteNews(std::filesystem::path(source).parent_path().string(), out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tariffbuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
