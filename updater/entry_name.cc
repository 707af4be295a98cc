/*
 * Decides whether an archive entry's name may be installed and puts it in one form. CheckEntryName
 * first refuses on the raw bytes, then turns backslashes into slashes and gives each component to
 * ComponentAllowed, so one bad component refuses the whole name. *name is written only on success,
 * while *folder may already be set when false is returned.
 */
#include "entry_name.h"

namespace velor::updater {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && SameNameIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

bool ComponentAllowed(std::string_view c) {
  if (c.empty() || c == "." || c == "..") return false;
  if (SameNameIgnoringCase(c, "updater.jnl")) return false;
  for (std::string_view mark : {".updnew", ".updold", ".updtmp"})
    if (EndsWithIgnoringCase(c, mark)) return false;
  return true;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool CheckEntryName(std::string_view raw, std::string* name, bool* folder) {
  if (raw.empty() || raw.size() > kMaxEntryName) return false;
  for (unsigned char c : raw)
    if (c < 0x20 || c == 0x7F) return false;
  if (raw[0] == '/' || raw[0] == '\\') return false;  // absolute, UNC
  if (raw.size() >= 2 && raw[1] == ':') return false;  // a drive
  std::string n(raw);
  for (char& c : n)
    if (c == '\\') c = '/';
  *folder = n.back() == '/';
  // Only one final separator is removed: "a//" becomes "a/", whose last component is empty, so the
  // name is refused.
  if (*folder) n.pop_back();
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = n.find('/', start);
    std::string_view c = std::string_view(n).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!ComponentAllowed(c)) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  *name = std::move(n);
  return true;
}

}  // namespace velor::updater
