// Anti-dumping note texts (FILE-E "DP" records, compressed) and their HTML.
//
// A text is a chain of items. Each item is a backslash, a tag, a backslash,
// then pairs of a key, a backslash, a value and a backslash, and finally the
// key "End"; after "End" the text ends or the next item begins with the
// backslash that follows it:
//
//   \Dump\Txt\Tubos\End\Orig\Pais\CN\Der\25,1 %\End\EndOrig\End
//
// Tags (kinds): Dump 1 (the first item, only there), Text 2, TextCan 3,
// Draw 4, Orig 5, Code 6, Excepcion 7, Exencion 8, EndEx 9, EndOrig 10,
// Ref 11, Obsv 12. Keys: Txt, Suffix, Pais (a two-letter country code), Der
// (a duty), CodAdd (an additional code). Tags and keys compare ASCII
// case-blind. Values are HTML by the data's contract and go out unchanged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velor::tariff {

enum DumpKind : int {
  kDumpHead = 1,
  kDumpText = 2,
  kDumpTextCan = 3,
  kDumpDraw = 4,
  kDumpOrig = 5,
  kDumpCode = 6,
  kDumpExcepcion = 7,
  kDumpExencion = 8,
  kDumpEndEx = 9,
  kDumpEndOrig = 10,
  kDumpRef = 11,
  kDumpObsv = 12,
};

// One parsed item; an empty value counts as absent.
struct DumpItem {
  int kind = 0;
  std::string txt, suffix, pais, der, codadd;
};

// Parses the item that starts at `pos`. Returns where the next item starts
// (its backslash), or text.size() after the last one. Raises Exception
// "DUMP. Error %d": 1 no backslash at `pos`, 2 no backslash after the tag,
// 3 an unknown tag, 4 a key without its closing backslash, 5 an unknown key,
// 6 the text ends without "End" (or "End" is followed by something else).
std::size_t ParseDumpItem(std::string_view text, std::size_t pos, DumpItem& item);

// The name of the country with two-letter code `sigla` (ANSI, not escaped);
// false when there is none.
using CountryNameLookup = std::function<bool(const std::string& sigla, std::string& name)>;

// The note's HTML into `out` (cleared first): the product line, then the
// items, origin items of countries outside `filter` (a list of two-letter
// codes; empty for none) skipped up to their EndOrig; TextCan items only with
// `canary`. True when at least one origin names a country that `lookup`
// knows; otherwise `out` is cleared and the result is false. An empty text
// gives false. Grammar errors raise as ParseDumpItem says; a first item other
// than Dump raises "DUMP. Error 15", a Dump item later on "DUMP. Tipo
// desconocido 1".
bool RenderDumpText(std::string& out, std::string_view text, bool canary, std::string_view filter,
                    const CountryNameLookup& lookup);

}  // namespace velor::tariff
