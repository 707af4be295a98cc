// vtprintf: navi32's printf engine. Formats a text with a typed argument
// list (vtarg.h) and writes the result through two caller sinks, one for
// runs of text and one for a character repeated n times. Every argument is
// checked against its conversion: a missing or mismatched one raises
// EVtPrintf (output already written stays written); arguments no directive
// took are shown in an error box (string-table entry 5055).
//
// Beyond the usual conversions: %C repeats a character to the width, %S cuts
// or pads a text to exactly the width, %r and %R print a string-table entry
// by number. Floats use the process decimal separator (formatsettings.h).
// Nil texts print "(nil)". Reentrant: all directive state is in the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/vtarg.h"

namespace velor::foundation {

// A sink answers false to stop the output there (quietly: no exception, no
// surplus check).
using VtTextSink = bool (*)(void* object, const char* text, std::uint32_t count);
using VtRepeatSink = bool (*)(void* object, char ch, std::uint32_t count);

// Formats `format` with `args` into the sinks, passing them `object`. Does
// nothing when the format is nil or empty or a sink is missing.
void vtprintf(void* object, const char* format, VtArgs args, VtTextSink text, VtRepeatSink repeat);
void vtprintf(void* object, const char* format, const VtArg* args, std::size_t count,
              VtTextSink text, VtRepeatSink repeat);

// Formats into `buffer` of `size` bytes: at most size - 1 characters and a
// terminator (kept in place even when an exception ends the output); a piece
// that does not fit whole is cut and ends the output. Returns the number of
// characters written; a nil buffer, nil format or size 0 writes nothing and
// returns 0.
int vtsnprintf(char* buffer, int size, const char* format, VtArgs args);

// vtsnprintf into an array, its size deduced.
template <std::size_t N>
int vtsprintf(char (&buffer)[N], const char* format, VtArgs args) {
  return vtsnprintf(buffer, static_cast<int>(N), format, args);
}
inline int vtsprintf(char* buffer, int size, const char* format, VtArgs args) {
  return vtsnprintf(buffer, size, format, args);
}

// The whole formatted text, without a length limit.
std::string VtFormat(const char* format, VtArgs args);

}  // namespace velor::foundation
