/*
 * Builds the texts sent to the host callback and takes anchor names out of blank-page URLs. The
 * functions keep no state and return new strings; KeyMessage relies on KeyModifiers, and
 * BlankAnchor on PercentDecode.
 */
#include "messages.h"

namespace webpane {

std::string NavigateMessage(std::string_view url, std::optional<std::string_view> post_data) {
  std::string out = "N:";
  out.append(url);
  if (post_data) {
    std::string_view data = *post_data;
    data = data.substr(0, data.find('\0'));
    // The separator is added even for empty data: "page" with empty post data gives "N:page?",
    // without any it gives "N:page".
    out += url.find('?') != std::string_view::npos ? "&" : "?";
    out.append(data);
  }
  return out;
}

std::string KeyModifiers(bool alt_bit, bool ctrl, bool shift) {
  std::string out;
  if (alt_bit) out += 'A';
  if (ctrl) out += 'C';
  if (shift) out += 'S';
  return out;
}

// The code is written in decimal: 116 with Ctrl and Shift gives "K:116:CS".
std::string KeyMessage(int virtual_key, bool alt_bit, bool ctrl, bool shift) {
  return "K:" + std::to_string(virtual_key) + ":" + KeyModifiers(alt_bit, ctrl, shift);
}

std::string PercentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // Incomplete or non-hex sequences stay as they are; decoding is one pass, so "%2541" gives
    // "%41".
    out.push_back(text[i]);
  }
  return out;
}

std::optional<std::string> BlankAnchor(std::string_view url) {
  constexpr std::string_view kPrefix = "about:blank#";
  if (url.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  // "about:blank#" yields an empty name, which is not the same as none.
  return PercentDecode(url.substr(kPrefix.size()));
}

}  // namespace webpane
