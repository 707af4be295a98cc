// Code-page conversion between OEM code page 850, Windows-1252 ("ANSI") and
// UTF-8, through fixed 256-entry tables (no iconv, no locale).
//
// Fallbacks, the same everywhere in the system:
//  - a character with no counterpart in the target byte page becomes '?'
//    (kFallbackByte);
//  - a byte that its page leaves undefined (1252's 0x81, 0x8D, 0x8F, 0x90,
//    0x9D) and an invalid UTF-8 sequence become U+FFFD (kFallbackChar) when
//    decoded, and so '?' when converted on into a byte page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/codepage_tables.h"

namespace velor::codepage {

enum class Page { Cp850, Cp1252 };

inline constexpr unsigned char kFallbackByte = '?';
inline constexpr char32_t kFallbackChar = 0xFFFD;

// The Unicode character of one byte of `page`; kFallbackChar where undefined.
constexpr char32_t ToUnicode(Page page, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (page == Page::Cp850) return detail::kCp850High[byte - 0x80];
  if (byte < 0xA0) return detail::kCp1252C1[byte - 0x80];
  return byte;  // 1252 agrees with Latin-1 from 0xA0 on
}

// The byte of `page` that stands for `ch`, or -1 when the page has none.
constexpr int FromUnicode(Page page, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  if (ch == kFallbackChar) return -1;
  if (page == Page::Cp1252 && ch >= 0xA0 && ch <= 0xFF) return static_cast<int>(ch);
  for (int b = 0x80; b < 0x100; ++b)
    if (ToUnicode(page, static_cast<unsigned char>(b)) == ch) return b;
  return -1;
}

// One byte from page `from` to page `to`; kFallbackByte without counterpart.
unsigned char ConvertByte(Page from, Page to, unsigned char byte);

// Byte text of `page` to UTF-8.
std::string ToUtf8(Page page, std::string_view bytes);
// UTF-8 to byte text of `page`; each character without counterpart and each
// invalid sequence gives one kFallbackByte.
std::string FromUtf8(Page page, std::string_view utf8);
// Byte text from one page to the other, byte for byte (same length). With
// from == to it still applies the fallback to the bytes the page leaves undefined.
std::string Convert(Page from, Page to, std::string_view bytes);

// Shorthands for the two conversions the system makes all day.
inline std::string OemToAnsi(std::string_view s) {
  return Convert(Page::Cp850, Page::Cp1252, s);
}
inline std::string AnsiToOem(std::string_view s) {
  return Convert(Page::Cp1252, Page::Cp850, s);
}

// A byte text made at compile time from a UTF-8 source literal.
template <std::size_t N>
struct Literal {
  char bytes[N] = {};  // NUL-terminated
  std::size_t length = 0;
  constexpr const char* c_str() const { return bytes; }
  constexpr std::string_view view() const { return {bytes, length}; }
  constexpr operator std::string_view() const { return view(); }
};

namespace detail {
// Decodes one UTF-8 sequence at s[i], advancing i; kFallbackChar when invalid.
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || b0 > 0xF4) return kFallbackChar;
  char32_t ch = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= n) return kFallbackChar;
    auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return kFallbackChar;
    ch = (ch << 6) | (b & 0x3F);
    ++i;
  }
  // The smallest character each length may encode; shorter forms are overlong.
  const char32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return kFallbackChar;
  return ch;
}

template <std::size_t N>
consteval Literal<N> MakeLiteral(Page page, const char (&utf8)[N]) {
  Literal<N> out{};
  std::size_t i = 0, n = N - 1;
  while (i < n) {
    char32_t ch = DecodeUtf8(utf8, n, i);
    int b = FromUnicode(page, ch);
    // A source literal with a character the page lacks is a build error.
    if (b < 0) throw "character without counterpart in the target code page";
    out.bytes[out.length++] = static_cast<char>(b);
  }
  return out;
}
}  // namespace detail

// Ansi("Atención") is the Windows-1252 text, Oem("Atención") the code page 850
// text, both fixed at compile time.
template <std::size_t N>
consteval Literal<N> Ansi(const char (&utf8)[N]) {
  return detail::MakeLiteral(Page::Cp1252, utf8);
}
template <std::size_t N>
consteval Literal<N> Oem(const char (&utf8)[N]) {
  return detail::MakeLiteral(Page::Cp850, utf8);
}

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// characters past U+10FFFF; plain ASCII is).
bool IsValidUtf8(std::string_view bytes);
// Text from outside the system (a server, a command line) whose encoding
// nobody states: read as UTF-8 when it is valid UTF-8, else as Windows-1252
// bytes, the way Windows programs read it. Returned in UTF-8 / in 1252.
std::string OutsideToUtf8(std::string_view bytes);
std::string OutsideToAnsi(std::string_view bytes);

}  // namespace velor::codepage
