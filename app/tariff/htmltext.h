// Program-built and fixed-layout texts (country names, order texts, codes)
// put into an HTML note pass HtmlEscape; note-table bodies are HTML by the
// data's contract and go in unchanged.
#pragma once

#include <string>
#include <string_view>

namespace velor::tariff {

// `text` with "&", "<", ">" and "\"" written as entities; every other byte
// (ANSI texts included) unchanged.
std::string HtmlEscape(std::string_view text);

}  // namespace velor::tariff
