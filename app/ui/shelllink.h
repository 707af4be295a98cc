// The one filter between a link of a document and the desktop's opener: only
// a well-formed web address (or, where the caller allows it, a mail address)
// ever reaches ShellOpen. Links are Windows-1252 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velor::navi {

// The link schemes of documents, tested in this order, prefix compared
// ignoring case.
enum LinkScheme : int {
  kNoScheme = -1,
  kSchemeHttp = 0,       // "http://"
  kSchemeHttps = 1,      // "https://"
  kSchemeCelex = 2,      // "celex://"
  kSchemeNorvikEs = 3,   // "norvik_es://"
  kSchemeNorvikEu = 4,   // "norvik_eu://"
};
// The scheme `link` starts with, or kNoScheme.
int LinkSchemeOf(std::string_view link);

// `text` unchanged when it is a well-formed http(s) address: "http://" or
// "https://" (any case) and a host; nullopt for anything else or a text
// holding a control byte. The address is never rewritten: the scheme keeps
// its case and no byte is re-encoded.
std::optional<std::string> WebAddress(std::string_view text);

// Every byte but A-Z a-z 0-9 - . _ ~ percent-encoded, non-ASCII as UTF-8.
std::string PercentEncode(std::string_view text);

// The base address a celex or norvik link's text is appended to: fixed when
// the program is built (empty: such links open nothing); SetLinkBase
// replaces it for this process. A base that is not a web address counts as
// empty.
std::string LinkBase(int scheme);
void SetLinkBase(int scheme, std::string base);

// What the opener gets for `link`, or nullopt when nothing may open:
// - http and https links: WebAddress of the whole link;
// - celex and norvik links: the text after "://" when it is itself a web
//   address, else LinkBase plus that text percent-encoded (nothing without
//   a base);
// - with `allow_mailto`, "mailto:" (any case) and an address without
//   control bytes, unchanged;
// - anything else (a local path, a file: address, another scheme): nullopt.
std::optional<std::string> ShellLinkTarget(std::string_view link, bool allow_mailto = false);

}  // namespace velor::navi
