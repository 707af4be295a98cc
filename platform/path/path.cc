/*
 * Treats paths as text and asks the system only where the answer depends on it. Normalize is the
 * common first step of splitting, joining and lookup, so the code after it has to deal with '/'
 * alone. ResolveCase tries a name as given and then scans its folder for another spelling, while
 * UserDocumentsDir goes through the environment, a settings file and fallbacks in turn. The
 * message functions stand apart: they change a path for display, and their result is not meant for
 * opening a file.
 */
#include "path/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace velor::path {
namespace {

// Folds only A to Z, whatever the locale. The bytes of other letters must be equal, so "año.idf"
// matches "Año.IDF" but "AÑO.IDF" does not.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string Normalize(std::string_view p) {
  std::string out(p);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A path never holds a line break or a control character meant for the
// reader, and a box would show them raw or break its lines there.
std::string EscapeControlBytes(std::string_view p) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(p.size());
  for (const char c : p) {
    // Where plain char is signed, bytes from 0x80 up would be negative and pass for control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

std::string ForMessage(std::string_view raw) {
  // Escaping comes before the cut because it makes text longer, one byte becoming four characters;
  // the other way round the result could exceed the limit.
  const std::string escaped = EscapeControlBytes(raw);
  const std::string_view p = escaped;
  if (p.size() <= kMessagePathLength) return std::string(p);
  constexpr std::string_view kCut = "...";
  const std::size_t kept = kMessagePathLength - kCut.size();
  // With a limit of 120, 117 characters are kept: 58 from the start and 59 from the end.
  const std::size_t head = kept / 2;
  std::string out(p.substr(0, head));
  out += kCut;
  out += p.substr(p.size() - (kept - head));
  return out;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string n = Normalize(name);
  // Tested after normalising, so a name such as "\abs\FILE.IDF" counts as absolute too.
  if (dir.empty() || (!n.empty() && n.front() == '/')) return n;
  std::string out = WithTrailingSlash(dir);
  out += n;
  return out;
}

std::string DirName(std::string_view p) {
  std::string n = Normalize(p);
  std::size_t slash = n.rfind('/');
  if (slash == std::string::npos) return {};
  // Keeping the slash means that DirName followed by BaseName gives back the normalised path.
  n.resize(slash + 1);
  return n;
}

std::string BaseName(std::string_view p) {
  std::string n = Normalize(p);
  std::size_t slash = n.rfind('/');
  return slash == std::string::npos ? n : n.substr(slash + 1);
}

std::string WithTrailingSlash(std::string_view dir) {
  std::string out = Normalize(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool Absolute(std::string_view p, std::string* out) {
  if (p.empty()) return false;
  std::string whole = Normalize(p);
  if (whole[0] != '/') {
    // With a null buffer and size 0, glibc allocates as much as the path needs, and the caller
    // frees it.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return false;
    std::string absolute = cwd;
    std::free(cwd);
    absolute += '/';
    absolute += whole;
    whole = std::move(absolute);
  }
  // The parts are views into `whole`, which must not change until `result` has been built.
  std::vector<std::string_view> parts;
  std::string_view rest = whole;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part == "..") {
      // "/a/../.." ends here: the first ".." removes "a" and the second finds nothing left.
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  if (result.empty()) result.assign(1, '/');  // assign: GCC 12 warns on = "/"
  *out = std::move(result);
  return true;
}

std::string ProgramPath() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink neither terminates the text nor reports a cut, so only a result shorter than the
    // buffer is known to be complete.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);  // the link may have been cut short
  }
}

std::string ProgramDir() {
  return DirName(ProgramPath());
}

Resolved ResolveCase(std::string_view p) {
  std::string path = Normalize(p);
  // A NUL would cut the name short at the system call and open another file.
  if (path.find('\0') != std::string::npos) return {Match::kNotFound, path};
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
  // existing.
  if (!path.empty() && lstat(path.c_str(), &st) == 0) return {Match::kExact, path};

  std::string dir = DirName(path);
  std::string base = BaseName(path);
  // A path ending in '/' has no last name to compare with the folder's entries.
  if (base.empty()) return {Match::kNotFound, path};

  // A bare name is looked up in the current folder, but the returned path gets no "./" in front.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {Match::kNotFound, path};
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (EqualsIgnoringAsciiCase(entry, base)) {
      // The exact name may have appeared since the first look.
      if (entry == base) {
        closedir(d);
        return {Match::kExact, path};
      }
      // The scan goes on after a first match, since a later entry may be the exact name or make
      // the result ambiguous.
      if (++matches == 1) found = entry;
    }
  }
  closedir(d);
  if (matches == 0) return {Match::kNotFound, path};
  if (matches > 1) return {Match::kAmbiguous, path};
  return {Match::kCaseBlind, dir + found};
}

namespace {

bool IsFolder(const std::string& p) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder qualifies.
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnvOr(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  // A variable set to nothing is treated like one that is not set.
  return v && *v ? std::string(v) : fallback;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file, "$HOME" expanded;
// the file's lines read `XDG_DOCUMENTS_DIR="$HOME/Documents"`.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::string config = EnvOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (config.empty()) return "";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With a home of /home/x, "$HOME/Documents" becomes /home/x/Documents.
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    return v;
  }
  return "";
}

}  // namespace

std::string UserDocumentsDir() {
  const std::string home = EnvOr("HOME", "");
  std::string docs = EnvOr("XDG_DOCUMENTS_DIR", "");
  // An empty string is not a folder, so an unset variable and one naming a missing folder both
  // move on to the next source.
  if (!IsFolder(docs)) docs = DocumentsFromUserDirs(home);
  if (!IsFolder(docs)) docs = IsFolder(home) ? home : "/tmp";
  return WithTrailingSlash(docs);
}

}  // namespace velor::path
