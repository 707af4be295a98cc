#include "agr_text.h"

#include <cstring>
#include <string>

namespace vask {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Where a line break starts at p (LF, or CR LF) and how long it is; 0 when
// none starts there.
int BreakLength(const char* p) {
  if (p[0] == '\n') return 1;
  if (p[0] == '\r' && p[1] == '\n') return 2;
  return 0;
}

struct Piece {
  int length;        // characters of the piece
  const char* next;  // where the next piece starts
};

// The first piece of the non-empty text p under the rules of AgrNextPiece.
Piece CutPiece(const char* p, int width) {
  if (width < 1) width = 1;
  int k = 0;
  while (k < width && p[k] && !BreakLength(p + k)) ++k;
  if (int n = BreakLength(p + k)) return {k, p + k + n};
  if (p[k] == 0) return {k, p + k};
  // The rest is longer than the width: break at the last blank within
  // width + 1 characters (p[width] exists here).
  int j = width;
  while (j > 0 && !IsBlank(p[j])) --j;
  int end = j;
  while (end > 0 && IsBlank(p[end - 1])) --end;
  if (end == 0) return {width, p + width};
  const char* next = p + j;
  while (IsBlank(*next)) ++next;
  next += BreakLength(next);  // the blank break and a line break are one break
  return {end, next};
}

// The running position of AgrNextPiece (one per process).
const char* g_piece = nullptr;

}  // namespace

const char* AgrPrefix(const char* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr) return nullptr;
  std::size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

const char* AgrSuffix(const char* text, const char* suffix) {
  if (text == nullptr || suffix == nullptr) return nullptr;
  std::size_t len = std::strlen(text);
  std::size_t n = std::strlen(suffix);
  if (n > len) return nullptr;
  return std::memcmp(text + len - n, suffix, n) == 0 ? text + len - n : nullptr;
}

const char* AgrSkipBlanks(const char* text) {
  if (text == nullptr) return nullptr;
  while (IsBlank(*text)) ++text;
  return text;
}

const char* AgrNextPiece(const char* text, int width, int* length) {
  if (text != nullptr) g_piece = text;
  if (length) *length = 0;
  if (g_piece == nullptr || *g_piece == 0) {
    g_piece = nullptr;
    return nullptr;
  }
  const char* start = g_piece;
  Piece piece = CutPiece(start, width);
  g_piece = piece.next;
  if (length) *length = piece.length;
  return start;
}

int AgrPieceCount(const char* text, int width) {
  return AgrPieceCount(text, width, width);
}

int AgrPieceCount(const char* text, int first, int further) {
  if (text == nullptr) return 0;
  int count = 0;
  for (const char* p = text; *p; ++count) p = CutPiece(p, count == 0 ? first : further).next;
  return count;
}

int AgrReplaceAll(char* text, std::size_t capacity, const char* pattern, const char* replacement) {
  if (text == nullptr || pattern == nullptr || replacement == nullptr || *pattern == 0) return 0;
  // Built aside first: the pattern or the replacement may lie inside the text.
  std::size_t n = std::strlen(pattern);
  std::string out;
  int count = 0;
  const char* p = text;
  for (const char* hit; (hit = std::strstr(p, pattern)) != nullptr; p = hit + n, ++count) {
    out.append(p, hit);
    out.append(replacement);
  }
  if (count == 0) return 0;
  out.append(p);
  if (out.size() + 1 > capacity) return -1;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return count;
}

}  // namespace vask
