/*
 * Turns the stored bytes of a note into ANSI text, expanding compressed ones first. Marks are cut
 * before the code page conversion, while their bytes still have the stored values.
 */
#include "tariff/notebody.h"

#include "codepage/codepage.h"
#include "foundation/buffer.h"

namespace velor::tariff {

namespace {

constexpr char kMarkByte = 0x0F;
constexpr std::size_t kMarkLength = 3;

std::string WithoutMarks(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == kMarkByte) {
      // Bytes A, 0F, x, y, B give "AB"; a mark cut short by the end of the bytes just ends the
      // loop.
      i += kMarkLength;
      continue;
    }
    text += bytes[i++];
  }
  return text;
}

}  // namespace

std::string DecodeNoteBody(std::string_view bytes, NoteBody kind) {
  if (kind == NoteBody::kPlain) return codepage::OemToAnsi(WithoutMarks(bytes));
  foundation::TBuffer buffer;
  buffer.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  buffer.Expand();
  buffer.TrimLineEnds();
  const char* data = reinterpret_cast<const char*>(buffer.Data());
  return codepage::OemToAnsi(WithoutMarks(std::string_view(data ? data : "", buffer.Length())));
}

}  // namespace velor::tariff
