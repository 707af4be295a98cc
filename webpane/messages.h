// The texts of the host callback's messages, and the URL pieces they need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webpane {

// "N:" + url, and for a navigation that carries post data "&" (when the URL
// holds "?") or "?" and the data up to its first zero byte.
std::string NavigateMessage(std::string_view url, std::optional<std::string_view> post_data);

// Modifier letters of a key report, in this order: "A" (the Alt bit of a
// system key), "C" (Ctrl held), "S" (Shift held).
std::string KeyModifiers(bool alt_bit, bool ctrl, bool shift);

// "K:<code>:<modifiers>".
std::string KeyMessage(int virtual_key, bool alt_bit, bool ctrl, bool shift);

// `text` with every "%XX" (two hex digits) turned into its byte.
std::string PercentDecode(std::string_view text);

// The anchor name of a "about:blank#name" URL (percent-decoded), or none for
// any other URL.
std::optional<std::string> BlankAnchor(std::string_view url);

}  // namespace webpane
