#include "args.h"

#include <cctype>
#include <cstring>

namespace velor::updater {
namespace {

bool Blank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Appends `arg` to the list being built when it and the closing text fit.
struct ListWriter {
  std::size_t capacity;
  char* buffer;
  std::size_t used = 0;
  std::size_t needed = 1;  // the closing empty text
  bool full = false;
  int count = 0;

  void Add(std::string_view arg) {
    if (arg.empty()) return;
    needed += arg.size() + 1;
    if (full || used + arg.size() + 2 > capacity) {
      full = true;  // later, shorter arguments are not seen either
      return;
    }
    std::memcpy(buffer + used, arg.data(), arg.size());
    used += arg.size();
    buffer[used++] = '\0';
    ++count;
  }
  void Close() {
    if (used < capacity) buffer[used] = '\0';
  }
};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Matches(std::string_view arg, std::string_view name, int mode) {
  if ((mode & kArgPrefix) ? arg.size() < name.size() : arg.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char a = arg[i], b = name[i];
    if ((mode & kArgCaseBlind) ? Lower(a) != Lower(b) : a != b) return false;
  }
  return true;
}

}  // namespace

int XArgSplit(std::string_view text, std::size_t* needed, std::size_t capacity, char* buffer) {
  ListWriter out{capacity, buffer};
  // The text is a C string: a NUL ends it (and never lands inside the list,
  // where it would make two arguments of one).
  text = text.substr(0, text.find('\0'));
  std::size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && Blank(text[i])) ++i;
    if (i >= n) break;
    if (text[i] == '"') {
      // Quoted: ends at a quote that a blank or the end follows.
      std::size_t start = ++i, end = n;
      for (std::size_t j = start; j < n; ++j) {
        if (text[j] == '"' && (j + 1 == n || Blank(text[j + 1]))) {
          end = j;
          break;
        }
      }
      out.Add(text.substr(start, end - start));
      i = end < n ? end + 1 : n;
    } else {
      std::size_t start = i;
      while (i < n && !Blank(text[i])) ++i;
      out.Add(text.substr(start, i - start));
    }
  }
  out.Close();
  if (needed) *needed = out.needed;
  return out.count;
}

XArgList ArgSplitList(std::string_view text, std::size_t capacity) {
  std::string buffer(capacity, '\0');
  std::size_t needed = 0;
  XArgSplit(text, &needed, buffer.size(), buffer.data());
  XArgList list;
  for (const std::string& a : ArgListItems(buffer)) {
    list += a;
    list += '\0';
  }
  return list;
}

XArgList ArgsFromVector(const std::vector<std::string>& args) {
  std::string buffer(kArgCapacity, '\0');
  ListWriter out{buffer.size(), buffer.data()};
  for (const std::string& a : args) {
    // A NUL inside an element would split it; the element ends there, as a
    // C string would.
    out.Add(std::string_view(a.c_str()));
  }
  out.Close();
  buffer.resize(out.used);
  return buffer;
}

XArgList ArgsFromArgv(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
  return ArgsFromVector(args);
}

std::vector<std::string> ArgListItems(const XArgList& list) {
  std::vector<std::string> items;
  const char* p = list.c_str();
  const char* end = p + list.size();
  while (p < end && *p) {
    std::size_t len = std::strlen(p);
    items.emplace_back(p, len);
    p += len + 1;
  }
  return items;
}

const char* XArgFind(const XArgList& list, std::string_view name, int mode, const char** value) {
  const char* p = list.c_str();
  const char* end = p + list.size();
  while (p < end && *p) {
    std::size_t len = std::strlen(p);
    if (Matches(std::string_view(p, len), name, mode)) {
      if (value) *value = p + name.size();
      return p;
    }
    p += len + 1;
  }
  return nullptr;
}

void XArgSwitch(const XArgList& list, std::string_view name, std::uint32_t bits,
                std::uint32_t* flags) {
  const char* value = nullptr;
  if (!XArgFind(list, name, kArgPrefix | kArgCaseBlind, &value) || *value == '-') {
    *flags &= ~bits;
  } else if (*value == '\0' || *value == '+') {
    *flags |= bits;
  }
}

}  // namespace velor::updater
