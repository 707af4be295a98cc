/*
 * Decides whether a link may be opened and in what form. ShellLinkTarget finds the scheme as an
 * index into kSchemes, sends web links through WebAddress, turns celex and norvik links into an
 * address of their own or a base plus encoded text, and answers nullopt for what is left. The
 * bases sit in one table for the whole process, indexed by the same scheme numbers.
 */
#include "shelllink.h"

#include <array>

#include "codepage/codepage.h"

#ifndef VELOR_CELEX_BASE
#define VELOR_CELEX_BASE ""
#endif
#ifndef VELOR_NORVIK_ES_BASE
#define VELOR_NORVIK_ES_BASE ""
#endif
#ifndef VELOR_NORVIK_EU_BASE
#define VELOR_NORVIK_EU_BASE ""
#endif

namespace velor::navi {
namespace {

// The positions must match the LinkScheme values, since LinkSchemeOf returns the index. Entries
// are lower case because StartsIgnoringCase folds only the text, not the prefix.
constexpr std::array<std::string_view, 5> kSchemes = {"http://", "https://", "celex://",
                                                      "norvik_es://", "norvik_eu://"};

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    unsigned char c = text[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

bool HasControlByte(std::string_view text) {
  // Read as unsigned char: with a signed char, bytes from 0x80 up would be negative and count as
  // below 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The high four bits come first: 0xE9 gives 14 and 9, so "%E9".
void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::array<std::string, 5>& Bases() {
  // The two empty entries stand for http and https, so a scheme number indexes the table directly.
  static std::array<std::string, 5> bases = {"", "", VELOR_CELEX_BASE, VELOR_NORVIK_ES_BASE,
                                             VELOR_NORVIK_EU_BASE};
  return bases;
}

}  // namespace

int LinkSchemeOf(std::string_view link) {
  for (std::size_t i = 0; i < kSchemes.size(); ++i) {
    if (StartsIgnoringCase(link, kSchemes[i])) return static_cast<int>(i);
  }
  return kNoScheme;
}

std::optional<std::string> WebAddress(std::string_view text) {
  // Checks the whole text, so a line break after a valid host also refuses it.
  if (HasControlByte(text)) return std::nullopt;
  std::size_t scheme = 0;
  if (StartsIgnoringCase(text, "http://")) {
    scheme = 7;
  } else if (StartsIgnoringCase(text, "https://")) {
    scheme = 8;
  } else {
    return std::nullopt;
  }
  std::string_view rest = text.substr(scheme);
  // A host must follow: not empty and not opened by a path, query or blank.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#' ||
      rest.front() == ' ' || rest.front() == '\\' || rest.front() == '@') {
    return std::nullopt;
  }
  // The document's own text: the scheme's case and every byte as written.
  return std::string(text);
}

// "a b" becomes "a%20b", and byte 0xF1 becomes "%C3%B1", its two UTF-8 bytes. "/" and "%" are
// encoded too, so text that is already encoded is encoded again: "%20" gives "%2520".
std::string PercentEncode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      if (Unreserved(c)) {
        out += static_cast<char>(c);
      } else {
        AppendEscaped(out, c);
      }
      continue;
    }
    for (unsigned char u : codepage::ToUtf8(codepage::Page::Cp1252,
                                            std::string_view(reinterpret_cast<char*>(&c), 1))) {
      AppendEscaped(out, u);
    }
  }
  return out;
}

std::string LinkBase(int scheme) {
  // Must precede the indexing, as kNoScheme is -1.
  if (scheme < kSchemeCelex || scheme > kSchemeNorvikEu) return "";
  const std::string& base = Bases()[scheme];
  return WebAddress(base) ? base : "";
}

void SetLinkBase(int scheme, std::string base) {
  if (scheme >= kSchemeCelex && scheme <= kSchemeNorvikEu) Bases()[scheme] = std::move(base);
}

std::optional<std::string> ShellLinkTarget(std::string_view link, bool allow_mailto) {
  const int scheme = LinkSchemeOf(link);
  if (scheme == kSchemeHttp || scheme == kSchemeHttps) return WebAddress(link);
  if (scheme != kNoScheme) {
    std::string_view text = link.substr(kSchemes[scheme].size());
    if (auto web = WebAddress(text)) return web;
    std::string base = LinkBase(scheme);
    if (base.empty() || text.empty()) return std::nullopt;
    return base + PercentEncode(text);
  }
  // "mailto:" has 7 characters, so the bare prefix is refused.
  if (allow_mailto && StartsIgnoringCase(link, "mailto:") && link.size() > 7 &&
      !HasControlByte(link)) {
    return std::string(link);
  }
  return std::nullopt;
}

}  // namespace velor::navi
