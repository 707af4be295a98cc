/*
 * Rewrites text in left-to-right passes: chapter references become links, hidden stretches are
 * dropped and note numbers get a symbol's name. In the two document rewrites `from` marks the end
 * of what is handled, and the untouched tail is appended last. Map parts are built per symbol,
 * then joined by the caller and collapsed.
 */
#include "tariff/doctext.h"

#include <cstdio>

namespace velor::tariff {

namespace {

constexpr std::string_view kChapterMarker = "Cap.&nbsp;";
constexpr std::string_view kHideOpen = "<!--hide-->";
constexpr std::string_view kHideClose = "<!--/hide-->";
constexpr std::size_t kChapterDigitsLimit = 9;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string LinkChapterRefs(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(kChapterMarker, from);
    if (at == std::string_view::npos) break;
    std::size_t end = at + kChapterMarker.size();
    while (end < text.size() && IsDigit(text[end])) ++end;
    const std::size_t digits = end - at - kChapterMarker.size();
    out.append(text.substr(from, at - from));
    // Nine digits fit a 32-bit long, so the sum below cannot overflow.
    if (digits == 0 || digits > kChapterDigitsLimit) {
      out.append(text.substr(at, end - at));
    } else {
      long chapter = 0;
      for (std::size_t i = at + kChapterMarker.size(); i < end; ++i)
        chapter = chapter * 10 + (text[i] - '0');
      // The link drops leading zeros while the shown text keeps them: 07 links to C7.
      out += "<a HREF=\"C" + std::to_string(chapter) + "\">";
      out.append(text.substr(at, end - at));
      out += "</a> ";
    }
    from = end;
  }
  out.append(text.substr(from));
  return out;
}

std::string StripHiddenParts(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = text.find(kHideOpen, from);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(kHideClose, open + kHideOpen.size());
    // `from` still lies before the opener, so the tail keeps it.
    if (close == std::string_view::npos) break;
    out.append(text.substr(from, open - from));
    from = close + kHideClose.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string SymbolNoteMapPart(std::string_view record, std::string_view name) {
  const std::string bar = ":" + std::string(name) + "|";
  std::string out;
  for (char c : record) {
    if (c == '|')
      out += bar;
    else
      out += c;
  }
  // For "|2|3|" and "ab", `out` is ":ab|2:ab|3:ab|"; dropping 3 characters leaves "|2:ab|3:ab|".
  const std::size_t drop = bar.size() - 1;
  return drop < out.size() ? out.substr(drop) : std::string();
}

std::string CollapseMapBars(std::string text) {
  // The search resumes at the same place, so "|||" shrinks to "|".
  for (std::size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at))
    text.erase(at, 1);
  return text;
}

}  // namespace velor::tariff
