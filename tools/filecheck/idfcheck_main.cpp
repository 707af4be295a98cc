// idfcheck: checks index files and their record files, or one record file.
//   idfcheck [--stats] [--foreign] [--all-indexed] FILE.IDF...
//   idfcheck [--stats] --dtf FILE [--type 2]
// Prints one line per fault; exit code 0 clean, 1 faults, 2 a file unreadable
// or a bad command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filecheck/filecheck.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: idfcheck [--stats] [--foreign] [--all-indexed] FILE.IDF...\n"
               "       idfcheck [--stats] --dtf FILE [--type 0|2]\n"
               "  --foreign      skip the invariants only the engine keeps (separators,\n"
               "                 half-fill, one-child roots)\n"
               "  --all-indexed  every live record must be reached by an index\n"
               "  --stats        print tree heights, pages per level, fill and slots\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  filecheck::Options options;
  std::vector<std::string> files;
  std::string dtf;
  int type = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--stats") {
      options.stats = true;
    } else if (a == "--foreign") {
      options.engine_invariants = false;
    } else if (a == "--all-indexed") {
      options.all_indexed = true;
    } else if (a == "--dtf" && i + 1 < argc) {
      dtf = argv[++i];
    } else if (a == "--type" && i + 1 < argc) {
      std::string t = argv[++i];
      if (t != "0" && t != "2") return Usage();
      type = t[0] - '0';
    } else if (a == "--help" || a == "-h" || (a.size() > 1 && a[0] == '-')) {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  if (dtf.empty() == files.empty()) return Usage();
  filecheck::Report r = dtf.empty() ? filecheck::CheckIndexes(files, options)
                                    : filecheck::CheckDataFile(dtf, type, options);
  std::fputs(r.Text().c_str(), stdout);
  if (options.stats) std::fputs(r.stats.c_str(), stdout);
  if (r.unreadable()) return 2;
  return r.ok() ? 0 : 1;
}
