// Host texts that reach a page script travel as JSON string literals, built
// by this one encoder and never spliced into script code any other way.
#pragma once

#include <string>
#include <string_view>

namespace webpane {

// `text` (UTF-8; each invalid byte becomes U+FFFD) as a JSON string literal
// with its quotes. Control characters, '"', '\\', '/', U+2028 and U+2029 are
// escaped, so the literal is also safe inside script code and HTML.
std::string JsonStringLiteral(std::string_view text);

// `text` with every invalid UTF-8 byte replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace webpane
