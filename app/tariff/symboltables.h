// The symbol tables (the five symbol lists with their meanings) and the
// small country and trade-regime helpers the report and the duties window
// share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/xstringlist.h"
#include "tariff/dutyentries.h"

namespace velor::tariff {

// Table `number` (0 UN, 1 OBS, 2 AR, 3 RC, 4 RA); `title` := "Tabla de " +
// the list's title. Outside 0..4: empty text and title.
std::string GetSymbolTable(int number, std::string& title);
// The five tables under an index; `title` := "Tablas de Símbolos".
std::string GetSymbolTables(std::string& title);

// The two-letter codes of `text` after its first colon (else from the
// start), comma-separated, blanks after a comma skipped; only pieces of
// exactly two characters.
std::vector<std::string> ParseCountryList(const std::string& text);
// The trade-regime codes of `text` (split at "- ") found in the RC list, as
// "code: text" lines joined by "\r".
std::string ExpandRegComText(const std::string& text);
// The trade-regime codes of `text` (split at "- ", the blank before each
// separator dropped) that the RC list holds, with their texts.
std::vector<std::pair<std::string, std::string>> RegComEntries(const std::string& text);
// Whether the entry's countries hold `code` (any case; "XK" as "YU").
bool DerHasCountry(const TVaskDer& entry, const std::string& code);
// Whether one of the entry's countries is in `codes`.
bool DerSharesCountry(const TVaskDer& entry, const std::vector<std::string>& codes);
// Those of CH, IS, LI, NO that no entry of kinds 0 and 1 of the entry's
// group names in its text, joined by ", ".
std::string GetEftaRestCountries(const TVaskDer& entry);

}  // namespace velor::tariff
