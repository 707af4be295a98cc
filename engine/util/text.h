// Text helpers on NUL-terminated byte texts (cp850 or 1252). Case-blind
// routines fold ASCII letters only, never through the locale: bytes above 127
// compare as they are. A line break is CR or LF.
//
// Routines that can grow a text take its buffer capacity in bytes (with the
// NUL); when the result does not fit they fail with an empty text.
#pragma once

#include <cstddef>

namespace velor::util {

// ASCII-only classification and folding.
inline bool IsAsciiDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
inline bool IsAsciiAlpha(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
// strcmp / strncmp folding ASCII letters; null sorts before any text.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, std::size_t n);

// '\' turned into '/' in place (before every path comparison and test).
void NormalizePath(char* text);
// Replaces every `from` by `to`; returns the count (0 for from == to).
int ReplaceChar(char* text, char from, char to);
// Removes every `c`.
void RemoveChar(char* text, char c);
// The first character of `text` in / not in `set`, or null.
char* FindAnyOf(const char* text, const char* set);
char* FindNoneOf(const char* text, const char* set);

// Spaces and tabs removed at both ends, one space kept between words, none
// next to a line break.
void SqueezeBlanks(char* text);
// SqueezeBlanks, then trailing line breaks removed; returns the length.
int SqueezeAndTrimLines(char* text);
// Leading spaces, trailing spaces, trailing line breaks removed.
void TrimLeft(char* text);
void TrimRight(char* text);
void TrimTrailingLines(char* text);

// Case-blind search of `c`: its first position, the end of the text for NUL,
// null when absent.
char* FindCharNoCase(const char* text, char c);
// The position after `prefix` when `text` starts with it, else null.
char* StartsWithNoCase(const char* text, const char* prefix);
// The position of `suffix` when `text` ends with it, else null.
char* EndsWithNoCase(const char* text, const char* suffix);
// The first case-blind occurrence of `pattern` (the text itself for an empty
// pattern), or null.
char* FindNoCase(const char* text, const char* pattern);
// Replaces every case-blind occurrence of `pattern` (not empty) in `text`, a
// buffer of `capacity` bytes, scanning on after each replacement. Returns the
// count, or -1 with an empty text when the result does not fit.
int ReplaceAllNoCase(char* text, std::size_t capacity, const char* pattern,
                     const char* replacement);

// The last character, 0 for an empty text.
char LastChar(const char* text);
// Whether the first occurrence of `item` in `list` is a whole element:
// preceded by the start, ',' or ' ' and followed by the end or ','.
bool InList(const char* list, const char* item);
// Copies `text` into `out` and returns the end of the copy (its NUL); null
// (empty `out`) when it does not fit.
char* CopyEnd(char* out, std::size_t capacity, const char* text);

// Breaks `text` (a buffer of `capacity` bytes) into lines of at most `width`
// characters: at the last space before each limit, the space becoming LF; a
// word longer than the width gets an LF inserted after `width` characters.
// Existing line breaks start a new line. Returns the number of lines (line
// breaks + 1, CR LF counting once; 0 for an empty text), or -1 with an empty
// text when an insertion does not fit.
int WrapLines(char* text, std::size_t capacity, int width);

// Hands out `text` piece by piece. A call with a text starts over with it and
// returns its first piece; a call with null returns the next one. A piece has
// at most `width` characters (width < 1 counts as 1): it ends before a line
// break within the width (CR LF counts as one break and is skipped), else
// before the last space within width + 1 characters (the space is skipped),
// else it is cut at the width. Returns the piece's start and its length in
// `length` (may be null), or null (length 0) when nothing is left. The text
// must stay valid while it is handed out; the position is state of the
// library (not for concurrent use).
const char* NextPiece(const char* text, int width, int* length);

}  // namespace velor::util
