// Tariff codes and the fixed-width code keys that order the description and
// duty tables.
//
// A tariff code is 2 to 10 decimal digits: 2 name a chapter, 4 a heading,
// 6, 8 and 10 ever finer subdivisions. Its key (`TCodeKey`, 12 bytes):
//
//   bytes 0 .. ShortCodeLen()-1   the code digits, left-aligned, blank-padded
//   byte  ShortCodeLen()          the marker byte
//   byte  ShortCodeLen()+1        0, so the key is also a zero-terminated text
//
// Marker byte:
//   ' '          an ordinary code line
//   33..126      a text line under the code, shown with an empty code
//   127          the extra text line of a code (follows the code's own line)
//   128..255     a code line that has an extra text line
//
// Keys compare as byte strings, so a code's text lines sort right after it
// and a shorter code sorts before the longer codes that begin with it. The
// description and duty records store the first CodeKeyLen() bytes.
//
// Key readers below take a key of at least CodeKeyLen() readable bytes and
// read no further; builders write into a whole TCodeKey and never past it.
// Letter case is compared ASCII only; bytes of 128 and above compare as
// unsigned values.
#pragma once

#include <cstdint>
#include <string>

namespace velor::tariff {

inline constexpr int kCodeKeySize = 12;
using TCodeKey = char[kCodeKeySize];

// A dotted code as FormatCode writes it: at most 13 characters and a zero.
inline constexpr int kDottedCodeSize = 14;
using TDottedCode = char[kDottedCodeSize];

// The marker byte of an extra text line.
inline constexpr unsigned char kExtraLineMarker = 127;

// ---- Code length settings (process-wide; the start-up values are 10, 10, -1)

// Requires n in {4, 6, 8, 10}, else raises Exception. Sets the code length,
// the key length (n + 1) and the display width (5, 7, 10, 13); a display
// code length above n becomes n.
void SetCodeLength(int n);
// Requires n in {2, 4, 6, 8, 10} and n <= ShortCodeLen(), else raises
// Exception.
void SetDisplayCodeLength(int n);
// The deepest indent level browsing stops at; -1 = every level. No check.
void SetMaxLevel(int n);
// Back to the start-up settings (code length 10, display code length 10,
// every level), as SetCodeLength(10), SetDisplayCodeLength(10) and
// SetMaxLevel(-1) leave them.
void InitCodeSettings();

int ShortCodeLen();      // digits in a full code
int CodeKeyLen();        // ShortCodeLen() + 1: the digits and the marker
int DisplayCodeLen();    // digits shown for a code
int DisplayCodeWidth();  // characters of a full code's dotted form
int MaxLevel();

// ---- Building keys

// Fills CodeKeyLen() bytes of `key` with blanks, copies the first `count`
// characters of `digits` (at most ShortCodeLen(), never past the text's
// zero; nil copies nothing) and puts a zero after them. Returns CodeKeyLen().
int PadCodeKey(const char* digits, int count, TCodeKey& key);
// The key of "%02d" of the chapter, or "%02d%02d" of chapter and heading when
// the heading is not 0.
void MakeCodeKey(int chapter, int heading, TCodeKey& key);
void ChapterCodeKey(int chapter, TCodeKey& key);
// The key of the first 4 characters of `code` (a code text or a key).
void HeadingCodeKey(const char* code, TCodeKey& key);
// A copy of `key` with the marker byte set to 127; `out` may be `key`.
void MakeExtraLineKey(const char* key, TCodeKey& out);
// 12 zero bytes.
void ClearCodeKey(TCodeKey& key);

// ---- Reading keys

// 0 for a text-line key; else the characters before the first blank, or
// ShortCodeLen() when there is none.
int CodeKeyLength(const char* key);
// The keys as zero-terminated texts, ignoring case: below, at or above 0.
int CompareCodeKeys(const char* a, const char* b);
// The first CodeKeyLength(a) characters of both, ignoring case.
int CompareCodeKeyPrefix(const char* a, const char* b);
// True when b lies under a (CompareCodeKeyPrefix gives 0).
bool CodeKeyContains(const char* a, const char* b);

bool IsTextLineKey(const char* key);    // marker 33..126
bool IsFullCodeKey(const char* key);    // all digits, marker blank or >= 128
bool IsMarkedCodeKey(const char* key);  // all digits, marker >= 127
bool IsExtraLineKey(const char* key);   // all digits, marker 127

// The code digits: the first ShortCodeLen() characters cut at the first blank.
std::string CodeKeyToStr(const char* key);
// The key as a zero-terminated text (at most CodeKeyLen() characters).
std::string CodeKeyText(const char* key);
// The code a miss's message names for `key`: the key text of a text-line
// key, else the dotted code (FormatCode).
std::string SoughtCodeText(const char* key);

// The number in characters 1-2 when both are digits, else 0.
int KeyChapter(const char* key);
// The number in characters 3-4 when both are digits, else 0.
int KeyHeading(const char* key);
// Both; the heading is looked at only when the chapter's characters are
// digits.
void KeyChapterHeading(const char* key, int& chapter, int& heading);

// ---- REF: a description line's place in document order
//
// 3 bytes of big-endian bit fields, so REF keys sort in document order:
//   chapter  7 bits   the high 7 bits of byte 0
//   heading  7 bits   bit 0 of byte 0, then the high 6 bits of byte 1
//   line    10 bits   the low 2 bits of byte 1, then byte 2
inline constexpr int kRefSize = 3;
inline constexpr int kRefMaxChapter = 127;
inline constexpr int kRefMaxHeading = 127;
inline constexpr int kRefMaxLine = 1023;

void DecodeRef(const unsigned char* ref, int& chapter, int& heading, int& line);
// The data builder's side: writes the REF of the three fields. False, and
// `ref` untouched, when a field is outside its range (0 .. the maxima above).
bool EncodeRef(int chapter, int heading, int line, unsigned char* ref);

// ---- User input and display

// The code digits of what the user typed: dots dropped, a single digit
// becomes "0" and the digit. False (and `out` empty) for nil, more than 13
// characters, any character but digits and dots, or a digit count other
// than 2, 4, 6, 8 or 10.
bool NormalizeCode(std::string& out, const char* input);
// The dotted display form of a key ("0101.21.00.00"); empty for an empty or
// text-line key. `out` is zero-filled first.
void FormatCode(const char* key, TDottedCode& out);

}  // namespace velor::tariff
