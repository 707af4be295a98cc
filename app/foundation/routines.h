// Free routines over zero-terminated single-byte texts (Windows-1252),
// memory blocks and characters, shared by the whole program. Where a text
// may be nil it counts as empty. "Ignoring case" folds the ASCII letters
// a..z to A..Z only; the Spanish fold table (StrUpperFold, SpanishSingular)
// also folds accented vowels and ñ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velor::foundation {

// Numbers and memory.
inline std::int32_t IMin(std::int32_t a, std::int32_t b) {
  return a < b ? a : b;
}
inline std::int32_t IMax(std::int32_t a, std::int32_t b) {
  return a > b ? a : b;
}
// The first of n bytes equal to `byte`, or nil.
const void* MemChr(const void* p, unsigned char byte, std::size_t n);
void MemZero(void* p, std::size_t n);
void MemSet(void* p, unsigned char byte, std::size_t n);

// Characters.
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
inline bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
inline bool IsAlpha(char c) {
  return IsLower(c) || IsUpper(c);
}
inline char ToUpper(char c) {
  return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Bounded copies: `capacity` is the destination's size in bytes, terminator
// included. At most capacity - 1 characters are copied and the result is
// always terminated (nothing is written when capacity is 0). A nil source
// copies as empty. Both return dest.
char* StrCpy(char* dest, std::size_t capacity, const char* src);
template <std::size_t N>
char* StrCpy(char (&dest)[N], const char* src) {
  return StrCpy(dest, N, src);
}
char* StrToBuf(char* buffer, std::size_t capacity, std::string_view s);
template <std::size_t N>
char* StrToBuf(char (&buffer)[N], std::string_view s) {
  return StrToBuf(buffer, N, s);
}

// Comparisons: negative, 0 or positive, bytes compared as unsigned values.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// Over at most n characters, stopping at a terminator.
int StrNCmp(const char* a, const char* b, std::size_t n);
int StrNICmp(const char* a, const char* b, std::size_t n);

using StrCompareFn = int (*)(const char* a, const char* b);
using StrNCompareFn = int (*)(const char* a, const char* b, std::size_t n);

// Searches; nil when nothing is found or an argument is nil. An empty
// `find` finds nothing. A zero `c` finds nothing.
const char* StrStr(const char* text, const char* find);
const char* StrChr(const char* text, char c);
const char* StrRChr(const char* text, char c);

// Nil text or nil prefix: text. Text shorter than the prefix or not
// beginning with it (ignoring case): nil. Else the position right after it.
const char* StrIPrefix(const char* text, const char* prefix);
// The same with the comparison of the first strlen(prefix) characters given.
const char* StrPrefix(const char* text, const char* prefix, StrNCompareFn compare);
// Nil text or nil suffix: text. When text is at least as long and its tail
// equals the suffix exactly: the position of the tail. Else nil.
const char* StrSuffix(const char* text, const char* suffix);
// The same with the comparison of tail and suffix given.
const char* StrSuffix(const char* text, const char* suffix, StrCompareFn compare);

// The first character that is not a blank (0x20); nil gives nil.
const char* SkipSpaces(const char* text);
inline char* SkipSpaces(char* text) {
  return const_cast<char*>(SkipSpaces(static_cast<const char*>(text)));
}

// In place: leading and trailing blanks go, inner runs of blanks become one,
// blanks next to a line feed go. Returns text; nil gives nil.
char* CollapseSpaces(char* text);
// Removes every c in place (c = 0 removes nothing); returns text.
char* StrRemoveChar(char* text, char c);
// Replaces every a by b in place; returns the count. Nil or empty text,
// a = b or a = 0: 0.
int StrReplaceChar(char* text, char a, char b);
// Replaces every occurrence of find by repl in place, resuming after each
// inserted replacement; a nil repl counts as empty. `capacity` is the
// buffer's size in bytes: when the result and its terminator would not fit,
// nothing changes and the result is -1. Nil or empty text or find: 0. Else
// the count.
int StrReplace(char* text, std::size_t capacity, const char* find, const char* repl);
template <std::size_t N>
int StrReplace(char (&text)[N], const char* find, const char* repl) {
  return StrReplace(text, N, find, repl);
}
// The same on a string value, without a room limit; empty find: 0.
int StrReplace(std::string& text, std::string_view find, std::string_view repl);

// The Spanish fold table: every code to itself; with `fold`, a..z to A..Z,
// the accented A, E, I, O, U (grave, acute, circumflex, diaeresis; both
// cases) to the plain capital and ñ to Ñ.
void BuildFoldTable(unsigned char table[256], bool fold);
// The program's fold table, built on first use.
const unsigned char* FoldTable();
// Maps every byte through the fold table in place; returns text.
char* StrUpperFold(char* text);

// The singular of a Spanish plural: CASAS gives CASA, FLORES FLOR, LUCES
// LUz (the CES rule; `prefix` false then, since dest is no beginning of the
// word). False, and dest untouched, for words of 3 letters or fewer, not
// ending in s/S, or with another letter before the s.
bool SpanishSingular(const char* word, std::string& dest, bool& prefix);

// False for an empty text; else true when every character is 0..9.
bool IsAllDigits(std::string_view s);
// An empty text gives 0; else an optional sign and decimal digits within
// 32 bits; anything else raises EConvertError "El valor '<s>' no es un ID".
std::int32_t StrToID(std::string_view s);

// A decimal number written with the process's decimal separator (blanks
// around it, an optional sign, digits, an optional exponent); anything else
// raises EConvertError "'<s>' no es un valor de coma flotante válido".
double StrToFloat(std::string_view s);

// A new text converted from the ANSI code page (1252) to the OEM one (850),
// and back.
std::string StrToOem(std::string_view s);
std::string OemToStr(std::string_view s);

// Sorts n elements of `size` bytes in place by compare (negative, 0,
// positive on pointers to two elements). n below 2 or size 0: nothing.
// Not reentrant: the element size, the comparison and the swap routine are
// kept in module-wide state for the call, so a comparison must not sort.
using QSortCompare = int (*)(const void* a, const void* b);
void QSort(void* base, std::size_t n, std::size_t size, QSortCompare compare);

// Drives: Linux has none, so a drive letter stands for a folder the program
// maps to it (by default none). True when `letter` (either case) is mapped
// and its folder exists; a non-letter raises EConvertError
// "Letra de disco <c>: inválida".
bool DriveExists(char letter);
// Maps a letter to a folder (an empty folder removes the mapping).
void SetDriveFolder(char letter, const std::string& folder);
void ClearDriveFolders();

}  // namespace velor::foundation
