/*
 * Builds, compares and takes apart the fixed-width keys of tariff codes, packs line positions into
 * three bytes, and converts codes between typed, stored and dotted forms. Nearly all key functions
 * depend on one process-wide settings object, because the code length decides where the marker
 * byte lies. The length therefore has to be set before keys are built, and keys made under one
 * length cannot be read under another. Builders go through PadCodeKey or write the same layout
 * directly; the readers rest on a few small tests of the marker and the last digit.
 */
#include "tariff/codekey.h"

#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"

namespace velor::tariff {
namespace {

// The start-up settings are the defaults.
struct CodeSettings {
  int codeLen = 10;
  int keyLen = 11;
  int displayWidth = 13;
  int displayCodeLen = 10;
  int maxLevel = -1;
};
CodeSettings settings;

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

unsigned char FoldAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Compares at most n characters of two texts ignoring ASCII case; a zero
// ends both.
int CompareTextN(const char* a, const char* b, int n) {
  // Unsigned comparison puts marker bytes of 128 and above after the ASCII ones; with plain char
  // they could sort first.
  for (int i = 0; i < n; ++i) {
    unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
    unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

unsigned char Marker(const char* key) {
  return static_cast<unsigned char>(key[settings.codeLen]);
}

// Testing the last position is enough because codes are left-aligned and blank-padded: a shorter
// code has a blank there.
bool HasAllDigits(const char* key) {
  return IsDigit(static_cast<unsigned char>(key[settings.codeLen - 1]));
}

int TwoDigits(const char* p) {
  auto c0 = static_cast<unsigned char>(p[0]), c1 = static_cast<unsigned char>(p[1]);
  if (!IsDigit(c0) || !IsDigit(c1)) return -1;
  return (c0 - '0') * 10 + (c1 - '0');
}

}  // namespace

void SetCodeLength(int n) {
  if (n != 4 && n != 6 && n != 8 && n != 10)
    throw foundation::Exception::CreateFmt(
        codepage::Ansi("Valor inválido %d para SetCodeLength.\r\rUse 4, 6, 8 o 10").c_str(), {n});
  settings.codeLen = n;
  settings.keyLen = n + 1;
  // The width is the code length plus the dots FormatCode adds: one for 4 or 6 digits, two for 8,
  // three for 10.
  settings.displayWidth = n == 4 ? 5 : n == 6 ? 7 : n == 8 ? 10 : 13;
  // The display length is only ever lowered here. Going from 10 to 6 and back to 10 leaves it at 6
  // until it is set again.
  if (settings.displayCodeLen > n) settings.displayCodeLen = n;
}

void SetDisplayCodeLength(int n) {
  if (n != 2 && n != 4 && n != 6 && n != 8 && n != 10)
    throw foundation::Exception::CreateFmt(
        codepage::Ansi("Valor inválido %d para SetDisplayCodeLength.\r\rUse 2, 4, 6, 8 o 10")
            .c_str(),
        {n});
  // When both lengths are to grow, SetCodeLength must come first, or the larger display length is
  // refused here.
  if (n > settings.codeLen)
    throw foundation::Exception::CreateFmt(
        codepage::Ansi(
            "Valor inválido %d para SetDisplayCodeLength.\r\rEste valor es mayor que ShortCodeLen.")
            .c_str(),
        {n});
  settings.displayCodeLen = n;
}

void SetMaxLevel(int n) {
  settings.maxLevel = n;
}

void InitCodeSettings() {
  settings = CodeSettings{};
}

int ShortCodeLen() {
  return settings.codeLen;
}
int CodeKeyLen() {
  return settings.keyLen;
}
int DisplayCodeLen() {
  return settings.displayCodeLen;
}
int DisplayCodeWidth() {
  return settings.displayWidth;
}
int MaxLevel() {
  return settings.maxLevel;
}

int PadCodeKey(const char* digits, int count, TCodeKey& key) {
  std::memset(key, ' ', settings.keyLen);
  // Capping at the code length keeps the marker byte blank, so the result is an ordinary code
  // line. "0101" at length 10 gives four digits, seven blanks and the zero at byte 11.
  int n = count < settings.codeLen ? count : settings.codeLen;
  if (n < 0 || digits == nullptr) n = 0;
  n = static_cast<int>(strnlen(digits ? digits : "", n));
  std::memcpy(key, digits ? digits : "", n);
  key[settings.keyLen] = 0;
  return settings.keyLen;
}

namespace {

// MakeCodeKey's digits made by "%02d", padded by PadCodeKey.
[[gnu::noinline]] void MakeCodeKeyPadded(int chapter, int heading, TCodeKey& key) {
  // Large enough for two full ints with signs; PadCodeKey then cuts the text to the code length.
  char digits[32];
  const int n = heading != 0 ? std::snprintf(digits, sizeof digits, "%02d%02d", chapter, heading)
                             : std::snprintf(digits, sizeof digits, "%02d", chapter);
  PadCodeKey(digits, n, key);
}

}  // namespace

void MakeCodeKey(int chapter, int heading, TCodeKey& key) {
  // Two digits each written in place when the code holds all four (the
  // result list builds one key per run of hits); the rest takes the padded
  // way out of line.
  if (chapter < 0 || chapter > 99 || heading < 0 || heading > 99 || settings.codeLen < 4) {
    MakeCodeKeyPadded(chapter, heading, key);
    return;
  }
  // The whole key blank-filled (a constant length, so no library call):
  // what follows its terminator is no part of the key.
  std::memset(key, ' ', sizeof(TCodeKey) - 1);
  key[0] = static_cast<char>('0' + chapter / 10);
  key[1] = static_cast<char>('0' + chapter % 10);
  // Heading 0 leaves these positions blank, which makes a chapter key: 1 and 0 give "01", 1 and 21
  // give "0121".
  if (heading != 0) {
    key[2] = static_cast<char>('0' + heading / 10);
    key[3] = static_cast<char>('0' + heading % 10);
  }
  key[settings.keyLen] = 0;
}

void ChapterCodeKey(int chapter, TCodeKey& key) {
  MakeCodeKey(chapter, 0, key);
}

void HeadingCodeKey(const char* code, TCodeKey& key) {
  // `code` must not be `key` itself, since PadCodeKey blanks the key before it copies.
  PadCodeKey(code, 4, key);
}

void MakeExtraLineKey(const char* key, TCodeKey& out) {
  // memmove, since `out` may be the same buffer as `key`.
  std::memmove(out, key, settings.keyLen);
  out[settings.keyLen] = 0;
  out[settings.codeLen] = static_cast<char>(kExtraLineMarker);
}

void ClearCodeKey(TCodeKey& key) {
  std::memset(key, 0, kCodeKeySize);
}

int CodeKeyLength(const char* key) {
  // A length of 0 makes the prefix comparison look at no characters, so a text-line key passed as
  // `a` to CodeKeyContains matches every `b`.
  if (IsTextLineKey(key)) return 0;
  for (int i = 0; i < settings.codeLen; ++i)
    if (key[i] == ' ') return i;
  return settings.codeLen;
}

int CompareCodeKeys(const char* a, const char* b) {
  return CompareTextN(a, b, settings.keyLen);
}

int CompareCodeKeyPrefix(const char* a, const char* b) {
  return CompareTextN(a, b, CodeKeyLength(a));
}

bool CodeKeyContains(const char* a, const char* b) {
  // The relation runs one way: "01" contains "0121" and itself, but "0121" does not contain "01",
  // whose third character is a blank.
  return CompareCodeKeyPrefix(a, b) == 0;
}

bool IsTextLineKey(const char* key) {
  unsigned char m = Marker(key);
  return m >= 33 && m <= 126;
}

bool IsFullCodeKey(const char* key) {
  unsigned char m = Marker(key);
  // Unlike IsMarkedCodeKey, this leaves out marker 127, the extra text line.
  return HasAllDigits(key) && (m == ' ' || m >= 128);
}

bool IsMarkedCodeKey(const char* key) {
  return HasAllDigits(key) && Marker(key) >= 127;
}

bool IsExtraLineKey(const char* key) {
  return HasAllDigits(key) && Marker(key) == kExtraLineMarker;
}

std::string CodeKeyToStr(const char* key) {
  int n = 0;
  while (n < settings.codeLen && key[n] != ' ' && key[n] != 0) ++n;
  return std::string(key, n);
}

std::string CodeKeyText(const char* key) {
  // The bound allows keys taken straight from a record, which have no zero after the marker.
  return std::string(key, strnlen(key, settings.keyLen));
}

std::string SoughtCodeText(const char* key) {
  if (IsTextLineKey(key)) return CodeKeyText(key);
  TDottedCode dotted;
  FormatCode(key, dotted);
  return dotted;
}

int KeyChapter(const char* key) {
  int v = TwoDigits(key);
  return v < 0 ? 0 : v;
}

int KeyHeading(const char* key) {
  // Blanks in a chapter key give -1 here and so heading 0, the value from which MakeCodeKey builds
  // a chapter key.
  int v = TwoDigits(key + 2);
  return v < 0 ? 0 : v;
}

void KeyChapterHeading(const char* key, int& chapter, int& heading) {
  chapter = 0;
  heading = 0;
  int c = TwoDigits(key);
  if (c < 0) return;
  chapter = c;
  heading = KeyHeading(key);
}

void DecodeRef(const unsigned char* ref, int& chapter, int& heading, int& line) {
  chapter = ref[0] >> 1;
  heading = (ref[0] & 1) * 64 + (ref[1] >> 2);
  line = (ref[1] & 3) * 256 + ref[2];
}

bool EncodeRef(int chapter, int heading, int line, unsigned char* ref) {
  if (chapter < 0 || chapter > kRefMaxChapter || heading < 0 || heading > kRefMaxHeading ||
      line < 0 || line > kRefMaxLine)
    return false;
  ref[0] = static_cast<unsigned char>(chapter << 1 | heading >> 6);
  ref[1] = static_cast<unsigned char>((heading & 63) << 2 | line >> 8);
  ref[2] = static_cast<unsigned char>(line & 255);
  return true;
}

bool NormalizeCode(std::string& out, const char* input) {
  // The dotted form of ten digits, "0101.21.00.00", is 13 characters long. Scanning one further
  // detects longer input without reading all of it.
  constexpr std::size_t kMaxInput = 13;
  out.clear();
  if (input == nullptr) return false;
  std::size_t len = strnlen(input, kMaxInput + 1);
  if (len > kMaxInput) return false;
  // Only a bare digit is completed: "1" becomes "01", but "1." ends with one digit below and is
  // refused.
  if (len == 1 && IsDigit(static_cast<unsigned char>(input[0]))) {
    out = {'0', input[0]};
    return true;
  }
  std::string digits;
  for (std::size_t i = 0; i < len; ++i) {
    char c = input[i];
    if (c == '.') continue;
    if (!IsDigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  std::size_t n = digits.size();
  if (n != 2 && n != 4 && n != 6 && n != 8 && n != 10) return false;
  out = std::move(digits);
  return true;
}

void FormatCode(const char* key, TDottedCode& out) {
  std::memset(out, 0, kDottedCodeSize);
  if (key == nullptr || key[0] == 0 || IsTextLineKey(key)) return;
  // The key's characters without blanks; a marker of 127 or above counts as
  // a blank. At most CodeKeyLen() characters, so the text always fits. The
  // settings are read once: the writes below could otherwise alias them.
  const int key_len = settings.keyLen;
  const int code_len = settings.codeLen;
  char text[kCodeKeySize + 1];
  int n = 0;
  for (int i = 0; i < key_len && key[i] != 0; ++i) {
    const char c = key[i];
    // Every character is stored, but `n` moves on only for a kept one, so the next overwrites a
    // dropped one.
    text[n] = c;
    n += c != ' ' && !(i == code_len && static_cast<unsigned char>(c) >= kExtraLineMarker);
  }
  // Dots go after these character counts: 4 -> 2; 6 -> 4; 8 -> 4, 6;
  // 10 -> 4, 6, 8. Other counts stay as they are.
  const int first_dot = n == 4 ? 2 : (n == 6 || n == 8 || n == 10) ? 4 : n;
  std::memcpy(out, text, static_cast<std::size_t>(first_dot));
  int o = first_dot;
  // Entered only for 6, 8 or 10 characters, so whole pairs remain: "0101210000" adds ".21", ".00",
  // ".00". The zero fill above supplies the terminator.
  for (int i = first_dot; i < n; i += 2) {
    out[o] = '.';
    out[o + 1] = text[i];
    out[o + 2] = text[i + 1];
    o += 3;
  }
}

}  // namespace velor::tariff
