// Text rewrites of the tariff's long documents and of the symbol-note maps,
// as functions over text.
#pragma once

#include <string>
#include <string_view>

namespace velor::tariff {

// Every "Cap.&nbsp;" followed by decimal digits becomes "<a HREF=\"C%d\">" +
// the marker and digits + "</a> "; a marker without digits stays. Digits
// past 9 are left as text (the link would not name a chapter).
std::string LinkChapterRefs(std::string_view text);

// Deletes every stretch from "<!--hide-->" through the next "<!--/hide-->";
// an opener without its closer stays and ends the stripping.
std::string StripHiddenParts(std::string_view text);

// The part of a symbol-note map for one symbol: `record` lists note numbers
// each between two bars ("|2|3|"); each number comes out as "|n:name|".
// Joined parts are passed through CollapseMapBars.
std::string SymbolNoteMapPart(std::string_view record, std::string_view name);
// Every "||" replaced by "|".
std::string CollapseMapBars(std::string text);

}  // namespace velor::tariff
