/*
 * Converts text between code pages 850 and 1252, and between either of them and UTF-8. The
 * compiler builds all tables from the header's ToUnicode: first one set per page for both UTF-8
 * directions, then from those a byte-to-byte table for each pair of pages. The conversions only
 * read these constants, so they share no changing state. What has no counterpart in the target
 * becomes a fallback character or byte instead of an error. Text of unknown origin is taken as
 * UTF-8 if it is valid as such, else as 1252.
 */
#include "codepage/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velor::codepage {
namespace {

// Gives the slot in kPages and in both dimensions of kCross, so their order must match this and
// PageAt.
constexpr int Index(Page page) {
  return page == Page::Cp850 ? 0 : 1;
}
constexpr Page PageAt(int index) {
  return index == 0 ? Page::Cp850 : Page::Cp1252;
}

// One byte's character, already encoded as UTF-8.
struct Utf8Char {
  // Not NUL-terminated: only the first `length` bytes count.
  char bytes[3];
  std::uint8_t length;
};

// Covers characters up to U+FFFF, which fit in three bytes. U+20AC, for example, becomes E2 82 AC:
// 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C.
constexpr Utf8Char EncodeBmp(char32_t ch) {
  if (ch < 0x80) return {{static_cast<char>(ch), 0, 0}, 1};
  if (ch < 0x800)
    return {{static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
           static_cast<char>(0x80 | (ch & 0x3F))},
          3};
}

// A character outside U+0000-U+00FF and the byte that stands for it.
struct HighEntry {
  char32_t ch;
  unsigned char byte;
};

// Everything a page needs for fast conversion, computed from the tables.
struct PageTables {
  std::array<Utf8Char, 256> to_utf8{};
  // Byte for U+0000-U+00FF; -1 where the page has none.
  std::array<std::int16_t, 256> from_latin1{};
  // Bytes for characters above U+00FF, sorted by character.
  std::array<HighEntry, 128> high{};
  // Entries from here on are zero filler and must stay out of sorting and searching.
  std::size_t high_count = 0;
};

constexpr PageTables BuildPage(Page page) {
  PageTables t{};
  // Zero is a real byte value, so "none" needs a mark of its own before the table is filled.
  for (auto& b : t.from_latin1) b = -1;
  for (int b = 0; b < 256; ++b) {
    char32_t ch = ToUnicode(page, static_cast<unsigned char>(b));
    // Stored before the skip below, so a byte the page leaves undefined still turns into U+FFFD in
    // UTF-8, though nothing maps back to it.
    t.to_utf8[b] = EncodeBmp(ch);
    if (ch == kFallbackChar) continue;
    if (ch < 0x100) {
      // If two bytes stood for the same character, the lower one would be kept.
      if (t.from_latin1[ch] < 0) t.from_latin1[ch] = static_cast<std::int16_t>(b);
    } else {
      t.high[t.high_count++] = {ch, static_cast<unsigned char>(b)};
    }
  }
  // Lookup's binary search relies on this order. Sorting the whole array would bring the zero
  // filler to the front.
  std::sort(t.high.begin(), t.high.begin() + t.high_count,
            [](const HighEntry& a, const HighEntry& b) { return a.ch < b.ch; });
  return t;
}

constexpr std::array<PageTables, 2> kPages = {BuildPage(Page::Cp850), BuildPage(Page::Cp1252)};

// Returns the page's byte for the character, or -1. Low characters are indexed directly, the
// others searched for.
constexpr int Lookup(const PageTables& t, char32_t ch) {
  if (ch < 0x100) return t.from_latin1[ch];
  const HighEntry* end = t.high.data() + t.high_count;
  const HighEntry* it = std::lower_bound(t.high.data(), end, ch,
                                         [](const HighEntry& e, char32_t c) { return e.ch < c; });
  // The search yields the first entry not below `ch`, which may be a different character or the
  // end.
  return it != end && it->ch == ch ? it->byte : -1;
}

// kCross[from][to][byte]: the byte of page `to` for `byte` of page `from`.
using CrossTable = std::array<unsigned char, 256>;
constexpr CrossTable BuildCross(int from, int to) {
  CrossTable t{};
  for (int b = 0; b < 256; ++b) {
    char32_t ch = ToUnicode(PageAt(from), static_cast<unsigned char>(b));
    // An undefined source byte becomes the fallback byte even when both pages are the same, so
    // converting a page to itself need not return the input.
    int out = ch == kFallbackChar ? -1 : Lookup(kPages[to], ch);
    t[b] = out < 0 ? kFallbackByte : static_cast<unsigned char>(out);
  }
  return t;
}

// The outer index is the source page, the inner one the target. Being built through Lookup, this
// has to come after kPages.
constexpr std::array<std::array<CrossTable, 2>, 2> kCross = {{
    {BuildCross(0, 0), BuildCross(0, 1)},
    {BuildCross(1, 0), BuildCross(1, 1)},
}};

// The tables must agree with the header's own per-character functions.
static_assert(Lookup(kPages[0], 0x2591) == 0xB0);
static_assert(Lookup(kPages[1], 0x20AC) == 0x80);
static_assert(kCross[0][1][0xA4] == 0xF1);  // ñ
static_assert(kCross[1][0][0xF1] == 0xA4);
static_assert(kCross[0][1][0xB0] == kFallbackByte);  // light shade has no 1252 byte
static_assert(kCross[1][0][0x81] == kFallbackByte);  // undefined in 1252

}  // namespace

unsigned char ConvertByte(Page from, Page to, unsigned char byte) {
  return kCross[Index(from)][Index(to)][byte];
}

std::string ToUtf8(Page page, std::string_view bytes) {
  const PageTables& t = kPages[Index(page)];
  std::string out;
  // A guess that a quarter extra will do; the string grows if many bytes need two or three.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    const Utf8Char& u = t.to_utf8[static_cast<unsigned char>(c)];
    out.append(u.bytes, u.length);
  }
  return out;
}

std::string FromUtf8(Page page, std::string_view utf8) {
  const PageTables& t = kPages[Index(page)];
  std::string out;
  out.reserve(utf8.size());
  const char* s = utf8.data();
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII is copied without a table lookup.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(s[i++]);
      continue;
    }
    // Moves `i` past what it read. A bad sequence, a real U+FFFD and a character the page lacks
    // all end as one fallback byte per decoding step.
    char32_t ch = detail::DecodeUtf8(s, n, i);
    int b = ch == kFallbackChar ? -1 : Lookup(t, ch);
    out.push_back(static_cast<char>(b < 0 ? kFallbackByte : b));
  }
  return out;
}

// Each byte gives exactly one byte, so the length and all positions stay the same.
std::string Convert(Page from, Page to, std::string_view bytes) {
  const CrossTable& t = kCross[Index(from)][Index(to)];
  std::string out(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<char>(t[static_cast<unsigned char>(bytes[i])]);
  return out;
}

// Empty and pure ASCII texts count as valid.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = i;
    char32_t ch = detail::DecodeUtf8(bytes.data(), bytes.size(), i);
    // U+FFFD is also what a bad sequence decodes to; only its own three
    // bytes are the character itself.
    if (ch == kFallbackChar && bytes.substr(start, i - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// A lone F1 is not valid UTF-8, so it is read as 1252 and becomes C3 B1. The bytes C3 B1 are valid
// and stay, even if they were meant as two 1252 characters.
std::string OutsideToUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : ToUtf8(Page::Cp1252, bytes);
}

// Invalid UTF-8 is taken to be 1252 already and returned unchanged. Valid text loses the
// characters that 1252 lacks to the fallback byte.
std::string OutsideToAnsi(std::string_view bytes) {
  return IsValidUtf8(bytes) ? FromUtf8(Page::Cp1252, bytes) : std::string(bytes);
}

}  // namespace velor::codepage
