/*
 * Turns UTF-8 source text into code page 850 bytes and derives sort keys and index words from such
 * bytes. The two strict converters share one helper that encodes a character per call and ends the
 * conversion at the first one without a byte. Word folding takes a detour: the text goes to ANSI,
 * is folded byte by byte there and comes back, while the sort key is folded directly on the 850
 * bytes. Apart from one lookup table built on first use, nothing is kept between calls.
 */
#include "tariffsrc/text.h"

#include <cstdio>
#include <unordered_map>

#include "codepage/codepage.h"

namespace velor::tariffsrc {
namespace {

using codepage::Page;

// Reverse table for bytes 0x80 to 0xFF, filled by asking the codepage library for the character of
// each byte. It is never deleted, so it stays usable while other statics are destroyed at exit.
const std::unordered_map<char32_t, unsigned char>& OemBytes() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, unsigned char>;
    for (int b = 0x80; b < 0x100; ++b)
      (*m)[codepage::ToUnicode(Page::Cp850, static_cast<unsigned char>(b))] =
          static_cast<unsigned char>(b);
    return m;
  }();
  return *map;
}

// Moves i only through the decoder call, and the callers' loops rely on that to advance. On
// failure out keeps what was converted before the bad character.
bool AppendChar(std::string_view utf8, std::size_t& i, std::string& out, std::string& bad) {
  char32_t ch = codepage::detail::DecodeUtf8(utf8.data(), utf8.size(), i);
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return true;
  }
  // The fallback character is treated as malformed input, so it skips the lookup and gets its own
  // message.
  auto it = ch == codepage::kFallbackChar ? OemBytes().end() : OemBytes().find(ch);
  if (it == OemBytes().end()) {
    char name[16];
    if (ch == codepage::kFallbackChar)
      std::snprintf(name, sizeof name, "invalid UTF-8");
    else
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
    bad = name;
    return false;
  }
  out += static_cast<char>(it->second);
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters of
// Windows-1252.
bool IsAnsiLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

}  // namespace

bool Utf8ToOem(std::string_view utf8, std::string& out, std::string& bad) {
  out.clear();
  std::size_t i = 0;
  while (i < utf8.size())
    if (!AppendChar(utf8, i, out, bad)) return false;
  return true;
}

bool EscapedUtf8ToOem(std::string_view utf8, std::string& out, std::string& bad) {
  out.clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    // An escape needs four characters, so one cut short at the end is copied literally. "\x82"
    // gives 8 * 16 + 2 = 130, appended without any code page lookup.
    if (utf8[i] == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x' &&
        HexValue(utf8[i + 2]) >= 0 && HexValue(utf8[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(utf8[i + 2]) * 16 + HexValue(utf8[i + 3]));
      i += 4;
      continue;
    }
    if (!AppendChar(utf8, i, out, bad)) return false;
  }
  return true;
}

std::string OemToUtf8(std::string_view oem) {
  return codepage::ToUtf8(Page::Cp850, oem);
}

unsigned char FoldAnsiByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 192:
    case 193:
    case 194:
    case 196:
    case 224:
    case 225:
    case 226:
    case 228:
      return 'A';
    case 200:
    case 201:
    case 202:
    case 203:
    case 232:
    case 233:
    case 234:
    case 235:
      return 'E';
    case 204:
    case 205:
    case 206:
    case 207:
    case 236:
    case 237:
    case 238:
    case 239:
      return 'I';
    case 210:
    case 211:
    case 212:
    case 214:
    case 242:
    case 243:
    case 244:
    case 246:
      return 'O';
    case 217:
    case 218:
    case 219:
    case 220:
    case 249:
    case 250:
    case 251:
    case 252:
      return 'U';
    case 241:
      // N-tilde keeps its own capital, so in the word search it stays distinct from a plain N.
      return 209;
    default:
      return c;
  }
}

// Works on code page 850 values, so its numbers cannot be exchanged with those of FoldAnsiByte.
// Unlike there, n-tilde (164, 165) becomes a plain N; unlisted bytes sort at their own value.
unsigned char SpanishSortByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 131:
    case 132:
    case 133:
    case 142:
    case 160:
      return 'A';
    case 130:
    case 136:
    case 137:
    case 138:
    case 144:
      return 'E';
    case 139:
    case 140:
    case 141:
    case 161:
      return 'I';
    case 147:
    case 148:
    case 149:
    case 153:
    case 162:
      return 'O';
    case 129:
    case 150:
    case 151:
    case 154:
    case 163:
      return 'U';
    case 164:
    case 165:
      return 'N';
    default:
      return c;
  }
}

std::string SpanishSortKey(std::string_view oem) {
  std::string out(oem);
  for (char& c : out) c = static_cast<char>(SpanishSortByte(static_cast<unsigned char>(c)));
  return out;
}

std::string FoldWord(std::string_view oem) {
  std::string ansi = codepage::OemToAnsi(oem);
  for (char& c : ansi) c = static_cast<char>(FoldAnsiByte(static_cast<unsigned char>(c)));
  return codepage::AnsiToOem(ansi);
}

std::vector<std::string> IndexWords(std::string_view oem, const std::set<std::string>& stop_words) {
  std::vector<std::string> words;
  std::string ansi = codepage::OemToAnsi(oem);
  std::size_t i = 0;
  while (i < ansi.size()) {
    while (i < ansi.size() && !IsAnsiLetter(static_cast<unsigned char>(ansi[i]))) ++i;
    std::size_t start = i;
    while (i < ansi.size() && IsAnsiLetter(static_cast<unsigned char>(ansi[i]))) ++i;
    // Drops one-letter words, and also the empty run left when the text ends in non-letters.
    if (i - start < 2) continue;
    std::string word = ansi.substr(start, i - start);
    for (char& c : word) c = static_cast<char>(FoldAnsiByte(static_cast<unsigned char>(c)));
    word = codepage::AnsiToOem(word);
    // Checked before the cut, so a stop word longer than 12 letters still matches in full.
    if (stop_words.count(word)) continue;
    if (word.size() > 12) word.resize(12);
    words.push_back(std::move(word));
  }
  return words;
}

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
      // The blank keeps neighbouring words apart: "uno<br>dos" becomes "uno dos", not "unodos". A
      // '>' outside a tag is ordinary text and is kept.
      out += ' ';
    } else if (c == '>' && in_tag) {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

}  // namespace velor::tariffsrc
