// The library's own printf-style formatter. Every text, key and number text
// of the engine and of the duty library is formatted here, never through the
// C library's printf family: those read the process locale, and the program
// that loads the libraries sets one with a ',' decimal.
//
// Conversions: d i D u U o O x X p c C s S e E f g G; any other letter prints
// itself (so "%%" prints '%'). Flags ' ' '+' '-' '0' '#', a width (digits or
// '*'), a precision ('.' then digits or '*'), size letters 'h' (short), 'l'
// (long; D, U and O imply it; for e/f/g it only changes the default precision
// to 14) and 'L' (long double for e/f/g) are read in any order after '%'.
// Differences from C that callers rely on:
//  - "%C" repeats its character width times (once without a width), no padding;
//  - "%S" is "%s" whose non-zero width also limits the characters taken;
//  - "%p" prints the pointer in lower-case hex without a prefix;
//  - floats are produced digit by digit (ties round up), a precision of 40 or
//    more prints 39 digits and then zeros, "-0.000" prints as "0.000", and
//    NaN / infinities print "nan", "inf", "-inf" ("NAN", "INF" for E and G).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace velor::util {

// Output state that a pair of sinks writes through.
struct FormatOut {
  char* text = nullptr;      // the sink's buffer (not NUL-terminated while formatting)
  std::size_t written = 0;   // characters stored in `text` so far
  std::size_t capacity = 0;  // characters `text` can hold (bounded sink: excluding the NUL)
  void* context = nullptr;   // free for a caller's own sink
};

// Put `c` `n` times / put the `n` characters of `s`. Return non-zero to go on,
// 0 to stop the formatting. n == 0 (and s == nullptr) must succeed.
using PutCharsFn = int (*)(FormatOut& out, char c, std::size_t n);
using PutTextFn = int (*)(FormatOut& out, const char* s, std::size_t n);

// Formats `format` with `args` through the two sinks. Returns the last sink
// result: non-zero when everything was written, 0 when a sink stopped, and 0
// with no output for a null or empty format or a missing sink.
int FormatCore(FormatOut& out, const char* format, va_list args, PutCharsFn put_chars,
               PutTextFn put_text);

// Formats into `buffer` of `capacity` bytes: at most capacity - 1 characters
// and always a terminating NUL (nothing at all for capacity 0). Returns the
// number of characters written (what fits is written; the rest is dropped).
int VFormatBuf(char* buffer, std::size_t capacity, const char* format, va_list args);
int FormatBuf(char* buffer, std::size_t capacity, const char* format, ...);

// Formats into a new text that the caller frees with free(). NULL when memory
// ran out (or the format is null). An empty format gives an empty text.
char* VFormatAlloc(const char* format, va_list args);
char* FormatAlloc(const char* format, ...);

// The same as a std::string (empty when formatting failed).
std::string VFormatString(const char* format, va_list args);
std::string FormatString(const char* format, ...);

// Formats into a new text and writes it to `stream`. Returns the number of
// characters written, 0 when formatting failed.
int VFormatStream(std::FILE* stream, const char* format, va_list args);
int FormatStream(std::FILE* stream, const char* format, ...);
int FormatStdout(const char* format, ...);

}  // namespace velor::util
