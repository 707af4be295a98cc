// The body of a stored note record, decoded into its text. Both kinds start
// after the class's key prefix:
//
//   plain       the bytes as stored;
//   compressed  the bytes LZW-expanded (TBuffer::Expand), trailing CR and LF
//               dropped.
//
// Then every mark goes: a byte 0x0F removes itself and the next two bytes,
// which are not looked at again (near the end it takes what is left); and
// the rest is converted from the OEM to the ANSI code page. The records keep
// the text followed by one zero byte.
#pragma once

#include <string>
#include <string_view>

namespace velor::tariff {

enum class NoteBody { kPlain, kCompressed };

// The text of `bytes` (the body after the key prefix). A damaged compressed
// body raises ELzwError.
std::string DecodeNoteBody(std::string_view bytes, NoteBody kind);

}  // namespace velor::tariff
