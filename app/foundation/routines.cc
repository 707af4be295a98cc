/*
 * Compares, searches, copies, edits and converts single-byte texts, and maps drive letters to
 * folders. The text edits that cannot lengthen a text work directly in its buffer; replacement by
 * a longer piece goes through a std::string first. Two foldings exist side by side: the
 * comparisons fold ASCII letters through Fold, while StrUpperFold and SpanishSingular read the
 * shared table from FoldTable. Number conversions collect their failures in a flag and raise
 * EConvertError at one place near the end.
 */
#include "foundation/routines.h"

#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <map>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"

namespace velor::foundation {

using codepage::Ansi;

const void* MemChr(const void* p, unsigned char byte, std::size_t n) {
  if (!p) return nullptr;
  return std::memchr(p, byte, n);
}

void MemZero(void* p, std::size_t n) {
  if (p && n) std::memset(p, 0, n);
}

void MemSet(void* p, unsigned char byte, std::size_t n) {
  if (p && n) std::memset(p, byte, n);
}

// strnlen looks at no more than capacity - 1 bytes, so a long source is cut: with capacity 4,
// "abcdef" leaves "abc" and the zero at dest[3]. memmove allows source and destination to overlap.
char* StrCpy(char* dest, std::size_t capacity, const char* src) {
  if (!dest || capacity == 0) return dest;
  std::size_t n = src ? strnlen(src, capacity - 1) : 0;
  std::memmove(dest, src ? src : "", n);
  dest[n] = 0;
  return dest;
}

char* StrToBuf(char* buffer, std::size_t capacity, std::string_view s) {
  if (!buffer || capacity == 0) return buffer;
  std::size_t n = s.size() < capacity - 1 ? s.size() : capacity - 1;
  std::memmove(buffer, s.data(), n);
  buffer[n] = 0;
  return buffer;
}

namespace {
inline unsigned char U(char c) {
  return static_cast<unsigned char>(c);
}
// The unsigned result keeps codes from 128 up above the ASCII ones in a comparison, whatever the
// sign of char.
inline unsigned char Fold(char c) {
  return U(ToUpper(c));
}
}  // namespace

int StrCmp(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    // One test ends the loop both at a difference and at a shared terminator, which gives 0. A
    // shorter text differs by its zero byte: "AB" against "ABC" gives 0 - 67 = -67.
    if (*a != *b || !*a) return U(*a) - U(*b);
  }
}

int StrICmp(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    if (Fold(*a) != Fold(*b) || !*a) return Fold(*a) - Fold(*b);
  }
}

int StrNCmp(const char* a, const char* b, std::size_t n) {
  if (!a) a = "";
  if (!b) b = "";
  for (; n > 0; --n, ++a, ++b) {
    if (*a != *b || !*a) return U(*a) - U(*b);
  }
  return 0;
}

int StrNICmp(const char* a, const char* b, std::size_t n) {
  if (!a) a = "";
  if (!b) b = "";
  for (; n > 0; --n, ++a, ++b) {
    if (Fold(*a) != Fold(*b) || !*a) return Fold(*a) - Fold(*b);
  }
  return 0;
}

const char* StrStr(const char* text, const char* find) {
  // strstr would answer an empty find with text itself, hence the test for it.
  if (!text || !find || !*find) return nullptr;
  return std::strstr(text, find);
}

const char* StrChr(const char* text, char c) {
  // strchr counts the terminator as part of the text, so a zero c would otherwise find the end.
  if (!text || !c) return nullptr;
  return std::strchr(text, c);
}

const char* StrRChr(const char* text, char c) {
  if (!text || !c) return nullptr;
  return std::strrchr(text, c);
}

const char* StrPrefix(const char* text, const char* prefix, StrNCompareFn compare) {
  if (!text || !prefix) return text;
  std::size_t n = std::strlen(prefix);
  if (std::strlen(text) < n || compare(text, prefix, n) != 0) return nullptr;
  return text + n;
}

const char* StrIPrefix(const char* text, const char* prefix) {
  return StrPrefix(text, prefix, StrNICmp);
}

const char* StrSuffix(const char* text, const char* suffix, StrCompareFn compare) {
  if (!text || !suffix) return text;
  std::size_t lt = std::strlen(text), ls = std::strlen(suffix);
  if (lt < ls) return nullptr;
  // The tail runs to the terminator of text, so a comparison without a length is enough.
  const char* tail = text + (lt - ls);
  return compare(tail, suffix) == 0 ? tail : nullptr;
}

const char* StrSuffix(const char* text, const char* suffix) {
  return StrSuffix(text, suffix, StrCmp);
}

const char* SkipSpaces(const char* text) {
  if (!text) return nullptr;
  while (*text == ' ') ++text;
  return text;
}

// Copies word by word, writing one blank before each word but the first. A line feed counts as a
// word character, so the blank is left out when either neighbour is one: "  a  b \n c " becomes "a
// b\nc".
char* CollapseSpaces(char* text) {
  if (!text) return nullptr;
  const char* r = text;
  char* w = text;
  bool first = true;
  for (;;) {
    while (*r == ' ') ++r;
    if (!*r) break;
    // The test of first must come before w[-1], which would lie before the buffer while nothing is
    // written.
    if (!first && w[-1] != '\n' && *r != '\n') *w++ = ' ';
    first = false;
    while (*r && *r != ' ') *w++ = *r++;
  }
  *w = 0;
  return text;
}

char* StrRemoveChar(char* text, char c) {
  if (!text || !c) return text;
  // The write position never passes the read position, so no unread character is overwritten.
  char* w = text;
  for (const char* r = text; *r; ++r)
    if (*r != c) *w++ = *r;
  *w = 0;
  return text;
}

int StrReplaceChar(char* text, char a, char b) {
  if (!text || !*text || a == b || !a) return 0;
  int count = 0;
  for (char* p = text; *p; ++p)
    if (*p == a) {
      *p = b;
      ++count;
    }
  return count;
}

int StrReplace(std::string& text, std::string_view find, std::string_view repl) {
  if (find.empty()) return 0;
  int count = 0;
  std::size_t pos = 0;
  while ((pos = text.find(find, pos)) != std::string::npos) {
    text.replace(pos, find.size(), repl);
    // Skipping the inserted text keeps a repl that contains find from being replaced again without
    // end.
    pos += repl.size();
    ++count;
  }
  return count;
}

int StrReplace(char* text, std::size_t capacity, const char* find, const char* repl) {
  if (!text || !*text || !find || !*find) return 0;
  // The work is done on a copy, so the buffer is still untouched when the result turns out too
  // long.
  std::string result(text, strnlen(text, capacity));
  int count = StrReplace(result, find, repl ? repl : "");
  if (count == 0) return 0;
  if (result.size() + 1 > capacity) return -1;
  std::memcpy(text, result.c_str(), result.size() + 1);
  return count;
}

void BuildFoldTable(unsigned char table[256], bool fold) {
  // The identity fill comes first; the later steps overwrite only the codes that fold, and 209
  // keeps mapping to itself.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  if (!fold) return;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  struct Group {
    unsigned char to;
    unsigned char from[8];
  };
  static constexpr Group kGroups[] = {
      {'A', {192, 193, 194, 196, 224, 225, 226, 228}},
      {'E', {200, 201, 202, 203, 232, 233, 234, 235}},
      {'I', {204, 205, 206, 207, 236, 237, 238, 239}},
      {'O', {210, 211, 212, 214, 242, 243, 244, 246}},
      {'U', {217, 218, 219, 220, 249, 250, 251, 252}},
  };
  for (const Group& g : kGroups)
    for (unsigned char c : g.from) table[c] = g.to;
  table[241] = 209;  // ñ -> Ñ
}

const unsigned char* FoldTable() {
  // A local static is built once, on the first call, even when several threads make it together.
  static const struct Table {
    unsigned char map[256];
    Table() { BuildFoldTable(map, true); }
  } table;
  return table.map;
}

char* StrUpperFold(char* text) {
  if (!text) return text;
  const unsigned char* table = FoldTable();
  for (char* p = text; *p; ++p) *p = static_cast<char>(table[U(*p)]);
  return text;
}

bool SpanishSingular(const char* word, std::string& dest, bool& prefix) {
  prefix = true;
  if (!word) return false;
  std::size_t n = std::strlen(word);
  if (n <= 3 || (word[n - 1] != 's' && word[n - 1] != 'S')) return false;
  const unsigned char* table = FoldTable();
  // The letter before the s is folded first, so lower case and accented vowels take the same cases
  // as plain capitals.
  unsigned char before = table[U(word[n - 2])];
  switch (before) {
    case 'A':
    case 'I':
    case 'O':
    case 'U':
      dest.assign(word, n - 1);
      return true;
    case 'E':
      if (table[U(word[n - 3])] == 'C') {
        // LUCES has n = 5: the first two letters stay and z is added. The length test above
        // guarantees that word[n - 3] exists.
        dest.assign(word, n - 3);
        dest += 'z';
        prefix = false;
      } else {
        // FLORES has n = 6, so four letters remain: FLOR.
        dest.assign(word, n - 2);
      }
      return true;
    default:
      return false;
  }
}

bool IsAllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

std::int32_t StrToID(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  std::int64_t value = 0;
  bool ok = i < s.size();
  for (; ok && i < s.size(); ++i) {
    if (!IsDigit(s[i])) {
      ok = false;
      break;
    }
    value = value * 10 + (s[i] - '0');
    // Checking after each digit stops the loop long before 64 bits could overflow. The limit is
    // one above INT32_MAX so that -2147483648 passes; the test after the loop refuses that
    // magnitude without a minus.
    if (value > static_cast<std::int64_t>(INT32_MAX) + 1) ok = false;
  }
  if (ok && !negative && value > INT32_MAX) ok = false;
  if (!ok) {
    std::string message = "El valor '";
    message.append(s);
    message += "' no es un ID";
    throw EConvertError(message);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

double StrToFloat(std::string_view s) {
  std::string_view t = s;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  const char separator = DecimalSeparator();
  // Written in the C locale's form for from_chars: the separator as '.',
  // and a '.' that is not the separator refused.
  std::string c;
  bool ok = !t.empty();
  for (char ch : t) {
    if (ch == separator) {
      c += '.';
    } else if (!IsDigit(ch) && ch != 'e' && ch != 'E' && ch != '+' && ch != '-') {
      ok = false;  // another separator, a letter ("inf", "nan" included)
    } else {
      c += ch;
    }
  }
  // from_chars takes no leading plus, so the sign is skipped here and a minus applied to the
  // result.
  std::size_t start = !c.empty() && (c[0] == '+' || c[0] == '-') ? 1 : 0;
  double value = 0;
  // A second sign is refused here, since from_chars would itself accept the minus in "+-5".
  if (ok && start < c.size() && c[start] != '+' && c[start] != '-') {
    auto [end, error] = std::from_chars(c.data() + start, c.data() + c.size(), value);
    // The whole text must be consumed: with a comma as separator, "1,2,3" becomes "1.2.3" and
    // parsing stops at the second point.
    ok = error == std::errc() && end == c.data() + c.size();
    if (c[0] == '-') value = -value;
  } else {
    ok = false;
  }
  if (!ok) {
    std::string message = "'";
    message.append(s);
    message += codepage::Ansi("' no es un valor de coma flotante válido").c_str();
    throw EConvertError(message);
  }
  return value;
}

std::string StrToOem(std::string_view s) {
  return codepage::AnsiToOem(s);
}

std::string OemToStr(std::string_view s) {
  return codepage::OemToAnsi(s);
}

namespace {
// Keys are capital letters: the functions that look up, store or erase an entry pass the letter
// through ToUpper first.
std::map<char, std::string>& DriveFolders() {
  static std::map<char, std::string> folders;
  return folders;
}
}  // namespace

bool DriveExists(char letter) {
  if (!IsAlpha(letter)) {
    std::string message = "Letra de disco ";
    message += letter;
    message.append(Ansi(": inválida").view());
    throw EConvertError(message);
  }
  auto& folders = DriveFolders();
  auto it = folders.find(ToUpper(letter));
  if (it == folders.end()) return false;
  struct stat st;
  // stat follows links, so a link to a folder counts; a mapping to a missing path or a plain file
  // gives false.
  return ::stat(it->second.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SetDriveFolder(char letter, const std::string& folder) {
  // A non-letter is ignored here, whereas DriveExists raises an error for it.
  if (!IsAlpha(letter)) return;
  if (folder.empty())
    DriveFolders().erase(ToUpper(letter));
  else
    DriveFolders()[ToUpper(letter)] = folder;
}

void ClearDriveFolders() {
  DriveFolders().clear();
}

}  // namespace velor::foundation
