/*
 * Edits, compares, searches and breaks up NUL-terminated byte texts. Edits that cannot lengthen
 * the text work directly in the caller's buffer; replacing a pattern and wrapping build the result
 * in a separate string and copy it back only once it fits. The prefix, suffix and pattern searches
 * rest on CompareNoCaseN, which stops at the first difference or NUL and so does not run past a
 * shorter text. NextPiece alone keeps state: a pointer into the caller's text that successive
 * calls move forward.
 */
#include "util/text.h"

#include <cstring>
#include <string>

namespace velor::util {
namespace {

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// This library's copy of NextPiece's position.
const char* g_piece = nullptr;

}  // namespace

// Folds both sides to lower case and compares them as unsigned bytes, so bytes above 127 sort
// after ASCII whether or not char is signed. "abc" against "ABD" is decided at 'c' < 'd' and gives
// -1.
int CompareNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned char>(AsciiLower(*a));
    auto y = static_cast<unsigned char>(AsciiLower(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int CompareNoCaseN(const char* a, const char* b, std::size_t n) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // Both texts ended together before `n`; reading on would leave them.
    if (!x) return 0;
  }
  return 0;
}

void NormalizePath(char* text) {
  ReplaceChar(text, '\\', '/');
}

int ReplaceChar(char* text, char from, char to) {
  if (!text || from == to || from == '\0') return 0;
  int count = 0;
  for (; *text; ++text)
    if (*text == from) {
      *text = to;
      ++count;
    }
  return count;
}

void RemoveChar(char* text, char c) {
  if (!text || c == '\0') return;
  char* out = text;
  for (const char* p = text; *p; ++p)
    if (*p != c) *out++ = *p;
  *out = '\0';
}

char* FindAnyOf(const char* text, const char* set) {
  if (!text || !set) return nullptr;
  return const_cast<char*>(std::strpbrk(text, set));
}

// strspn skips the leading characters found in `set`. A null set counts as empty, so the first
// character matches; reaching the NUL means that there is no match.
char* FindNoneOf(const char* text, const char* set) {
  if (!text) return nullptr;
  if (!set) set = "";
  const char* p = text + std::strspn(text, set);
  return *p ? const_cast<char*>(p) : nullptr;
}

// Compacts in place: `out` never gets ahead of `p`, because a space is written only after at least
// one blank was read.
void SqueezeBlanks(char* text) {
  if (!text) return;
  char* out = text;
  bool pending = false;  // a blank run waits to become one space
  for (const char* p = text; *p; ++p) {
    if (IsBlank(*p)) {
      pending = true;
      continue;
    }
    if (IsBreak(*p)) {
      pending = false;
      *out++ = *p;
      continue;
    }
    // The space is written only when a word follows, so blanks at the end vanish. It is also left
    // out at the start and after a break: in "a \n b" the first run is dropped at the LF and the
    // second at 'b'.
    if (pending && out > text && !IsBreak(out[-1])) *out++ = ' ';
    pending = false;
    *out++ = *p;
  }
  *out = '\0';
}

int SqueezeAndTrimLines(char* text) {
  if (!text) return 0;
  SqueezeBlanks(text);
  TrimTrailingLines(text);
  return static_cast<int>(std::strlen(text));
}

void TrimLeft(char* text) {
  if (!text) return;
  std::size_t n = std::strspn(text, " ");
  // The ranges overlap, hence memmove; the extra byte moves the NUL along.
  if (n) std::memmove(text, text + n, std::strlen(text + n) + 1);
}

void TrimRight(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
}

void TrimTrailingLines(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && IsBreak(text[n - 1])) --n;
  text[n] = '\0';
}

char* FindCharNoCase(const char* text, char c) {
  if (!text) return nullptr;
  char lc = AsciiLower(c);
  for (const char* p = text;; ++p) {
    // Tested before the end check, so a search for NUL finds the end of the text.
    if (AsciiLower(*p) == lc) return const_cast<char*>(p);
    if (!*p) return nullptr;
  }
}

char* StartsWithNoCase(const char* text, const char* prefix) {
  if (!text || !prefix) return nullptr;
  std::size_t n = std::strlen(prefix);
  // A text shorter than the prefix differs at its NUL, so a match guarantees that `text + n` lies
  // within the text.
  if (CompareNoCaseN(text, prefix, n) != 0) return nullptr;
  return const_cast<char*>(text + n);
}

char* EndsWithNoCase(const char* text, const char* suffix) {
  if (!text || !suffix) return nullptr;
  std::size_t n = std::strlen(text), m = std::strlen(suffix);
  // Without this test `n - m` would wrap around, as both are unsigned.
  if (m > n) return nullptr;
  if (CompareNoCaseN(text + n - m, suffix, m) != 0) return nullptr;
  return const_cast<char*>(text + n - m);
}

char* FindNoCase(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  std::size_t m = std::strlen(pattern);
  for (const char* p = text;; ++p) {
    if (CompareNoCaseN(p, pattern, m) == 0) return const_cast<char*>(p);
    if (!*p) return nullptr;
  }
}

// Works on a separate copy and goes on after each hit in the old text, so replacements are not
// searched: "aa" with "a" to "aa" gives "aaaa" and 2. Without a hit the buffer stays untouched,
// whatever the capacity.
int ReplaceAllNoCase(char* text, std::size_t capacity, const char* pattern,
                     const char* replacement) {
  if (!text || !pattern || !*pattern) return 0;
  if (!replacement) replacement = "";
  std::size_t m = std::strlen(pattern);
  std::string out;
  int count = 0;
  const char* p = text;
  while (const char* hit = FindNoCase(p, pattern)) {
    out.append(p, static_cast<std::size_t>(hit - p));
    out.append(replacement);
    p = hit + m;
    ++count;
  }
  if (count == 0) return 0;
  out.append(p);
  if (out.size() + 1 > capacity) {
    if (capacity > 0) text[0] = '\0';
    return -1;
  }
  std::memcpy(text, out.c_str(), out.size() + 1);
  return count;
}

char LastChar(const char* text) {
  if (!text || !*text) return '\0';
  return text[std::strlen(text) - 1];
}

bool InList(const char* list, const char* item) {
  if (!list || !item || !*item) return false;
  const char* hit = std::strstr(list, item);
  if (!hit) return false;
  // The start of the list is tested first, so `hit[-1]` is not read before it.
  bool starts = hit == list || hit[-1] == ',' || hit[-1] == ' ';
  char after = hit[std::strlen(item)];
  return starts && (after == '\0' || after == ',');
}

// A null `text` copies as an empty one. The returned end is where a following copy can go on, with
// the capacity reduced by what was used.
char* CopyEnd(char* out, std::size_t capacity, const char* text) {
  if (!out || capacity == 0) return nullptr;
  std::size_t n = text ? std::strlen(text) : 0;
  if (n + 1 > capacity) {
    out[0] = '\0';
    return nullptr;
  }
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
  return out + n;
}

int WrapLines(char* text, std::size_t capacity, int width) {
  if (!text) return 0;
  if (width < 1) width = 1;
  std::string s = text;
  if (s.empty()) return 0;
  // `line_start` is the index of the current line's first character, so `i - line_start` is the
  // number of characters already on the line.
  std::size_t line_start = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (IsBreak(s[i])) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      line_start = ++i;
      continue;
    }
    if (i - line_start >= static_cast<std::size_t>(width)) {
      // The character at i would pass the limit: break at the last space up
      // to it, or insert a break into a word that fills the whole line.
      std::size_t j = i;
      while (j > line_start && s[j] != ' ') --j;
      // A space at the line's very start does not count, as breaking there would give an empty
      // line. For "uno dos tres" and width 7, the scan stops at index 7, which is itself a space
      // and becomes the LF. Scanning resumes after it, so each break moves `line_start` forward.
      if (j > line_start) {
        s[j] = '\n';
        line_start = i = j + 1;
      } else {
        // No usable space: the LF goes in before the character that would pass the limit, so
        // "abcdefgh" at width 3 first becomes "abc\ndefgh".
        s.insert(i, 1, '\n');
        line_start = ++i;
      }
      continue;
    }
    ++i;
  }
  if (s.size() + 1 > capacity) {
    if (capacity > 0) text[0] = '\0';
    return -1;
  }
  std::memcpy(text, s.c_str(), s.size() + 1);
  int lines = 1;
  for (std::size_t k = 0; k < s.size(); ++k) {
    // Steps over the CR so that the pair counts as one break.
    if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') ++k;
    if (IsBreak(s[k])) ++lines;
  }
  return lines;
}

const char* NextPiece(const char* text, int width, int* length) {
  if (text) g_piece = text;
  if (length) *length = 0;
  if (!g_piece || !*g_piece) {
    // Forgets the finished text, so further null calls return null without reading it again.
    g_piece = nullptr;
    return nullptr;
  }
  if (width < 1) width = 1;
  const char* p = g_piece;
  // `k` runs one past the width to see what follows a full piece: a break or the end there still
  // allows all `width` characters. It reaches width + 1 only when neither was found.
  int k = 0;
  while (k <= width && p[k] && !IsBreak(p[k])) ++k;
  int piece;
  const char* next;
  if (k <= width && IsBreak(p[k])) {
    piece = k;
    next = p + k + ((p[k] == '\r' && p[k + 1] == '\n') ? 2 : 1);
  } else if (k <= width) {
    piece = k;
    next = p + k;
  } else {
    // Searches back for a space, starting just after a full piece. For "uno dos tres" and width 7,
    // index 7 is a space: the piece is "uno dos" and the next starts at 8. A space at index 0 is
    // not used, as it would give an empty piece.
    int j = width;
    while (j > 0 && p[j] != ' ') --j;
    if (j > 0) {
      piece = j;
      next = p + j + 1;
    } else {
      piece = width;
      next = p + width;
    }
  }
  g_piece = next;
  if (length) *length = piece;
  return p;
}

}  // namespace velor::util
