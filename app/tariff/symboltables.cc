/*
 * Renders the symbol lists as HTML tables and picks country and trade-regime codes out of duty
 * texts. Table maps a number to a list and its title, and both page builders hand that list to
 * AppendSymbolRows. List lines have the form code=meaning; RegComText looks up one code in the RC
 * list, and RegComEntries and ExpandRegComText build on it. The remaining functions test the
 * countries of a duty entry or of its group.
 */
#include "tariff/symboltables.h"

#include <algorithm>
#include <cctype>

#include "codepage/codepage.h"
#include "tariff/database.h"
#include "tariff/htmltext.h"

namespace velor::tariff {

namespace {

struct TableDef {
  SymbolList list;
  const char* title;  // ANSI
};

const TableDef* Table(int number) {
  // `defs` keeps pointers into these strings, so they must be static and initialised before it.
  // The order of both arrays is the table number callers pass.
  static const std::string titles[] = {
      "Unidades Suplementarias", "Medidas Especiales",
      std::string(codepage::Ansi("Unidades Específicas de Derechos").c_str()),
      std::string(codepage::Ansi("Régimen de Comercio").c_str()),
      std::string(codepage::Ansi("Reducción Arancelaria").c_str())};
  static const TableDef defs[] = {{SymbolList::kUN, titles[0].c_str()},
                                  {SymbolList::kOBS, titles[1].c_str()},
                                  {SymbolList::kAR, titles[2].c_str()},
                                  {SymbolList::kRC, titles[3].c_str()},
                                  {SymbolList::kRA, titles[4].c_str()}};
  return number >= 0 && number < 5 ? &defs[number] : nullptr;
}

void AppendSymbolRows(std::string& out, SymbolList which) {
  out +=
      "<font face=\"Verdana,Arial\"><table width=100% bgcolor=#EEEEEE CELLSPACING=0 "
      "CELLPADDING=4 BORDER=0><tr><th align=right BGCOLOR=#6699CC><font color=#ffffff>"
      "C&oacute;digo</font></th>";
  out += "<th align=left BGCOLOR=#6699CC><font color=#ffffff>Descripci&oacute;n</font></th>";
  const foundation::XStringList* list = GetSymbolList(which);
  // A nil list gives a table with its header and no rows.
  for (std::int32_t i = 0; list && i < list->Count(); ++i) {
    const std::string line = list->GetStr(i) ? list->GetStr(i) : "";
    // Only the first "=" separates: "A=B=C" shows code "A" with the meaning "B=C". A line without
    // one gives no row.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    out += "<tr><td align=right valign=top><b>" + HtmlEscape(line.substr(0, eq)) + "</b></td>";
    out += "<td>" + HtmlEscape(line.substr(eq + 1)) + "</td>";
  }
  out += "</table></font>";
}

// The RC text of `code`, or nil.
bool RegComText(const std::string& code, std::string& text) {
  const foundation::XStringList* list = GetSymbolList(SymbolList::kRC);
  for (std::int32_t i = 0; list && i < list->Count(); ++i) {
    const std::string line = list->GetStr(i) ? list->GetStr(i) : "";
    // The "=" must follow the code directly, so code "1" does not match a line "10=...". The size
    // test comes first to keep the index of that character in range. The first matching line wins.
    if (line.size() > code.size() && line.compare(0, code.size(), code) == 0 &&
        line[code.size()] == '=') {
      text = line.substr(code.size() + 1);
      return true;
    }
  }
  return false;
}

std::string Upper(std::string s) {
  // The inner cast is needed because toupper is undefined for negative values, which bytes above
  // 127 give where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string GetSymbolTable(int number, std::string& title) {
  const TableDef* def = Table(number);
  title.clear();
  if (!def) return {};
  title = std::string("Tabla de ") + def->title;
  std::string out;
  AppendSymbolRows(out, def->list);
  return out;
}

std::string GetSymbolTables(std::string& title) {
  title = codepage::Ansi("Tablas de Símbolos").c_str();
  std::string out = "<center><b><h3><a name=\"indice\">Indice</a></h3></center></b><ul>";
  for (int n = 0; n < 5; ++n)
    out += std::string("<li><a href=\"#") + Table(n)->title + "\">" + Table(n)->title + "</A>";
  out += "</ul><p><hr size=2>";
  for (int n = 0; n < 5; ++n) {
    out += "<table><tr><th valign=center align=left><a href=\"#Indice\">Indice</a></th>";
    out += "<th align=left valign=center>";
    // The anchor must equal the href of the index entry written above, which is why both take the
    // title from the same table row.
    out += std::string("<a name=\"") + Table(n)->title + "\"></a>";
    out += std::string("<FONT COLOR=\"Maroon\"><h3>&nbsp;") + Table(n)->title +
           "</h3></Font></th></table>";
    AppendSymbolRows(out, Table(n)->list);
    if (n < 4) out += "<p>";
  }
  return out;
}

std::vector<std::string> ParseCountryList(const std::string& text) {
  std::vector<std::string> out;
  const std::size_t colon = text.find(':');
  std::size_t at = colon == std::string::npos ? 0 : colon + 1;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string piece =
        text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // In "CH, NO,ABC" the pieces are CH, NO and ABC, and the length test drops the last. It also
    // drops the empty piece after a trailing comma.
    if (piece.size() == 2) out.push_back(piece);
    if (comma == std::string::npos) break;
    at = comma + 1;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> RegComEntries(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  for (;;) {
    // "A - B- C" gives A, B and C: the separator is hyphen and blank, and a blank before it is
    // taken off below. A hyphen without a blank after it, as in "A-1", stays part of the code.
    const std::size_t sep = text.find("- ", at);
    std::string piece = text.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
    if (sep != std::string::npos && !piece.empty() && piece.back() == ' ') piece.pop_back();
    std::string meaning;
    if (!piece.empty() && RegComText(piece, meaning)) out.emplace_back(piece, meaning);
    if (sep == std::string::npos) break;
    at = sep + 2;
  }
  return out;
}

std::string ExpandRegComText(const std::string& text) {
  std::string out;
  for (const auto& [code, meaning] : RegComEntries(text))
    out += (out.empty() ? "" : "\r") + code + ": " + meaning;
  return out;
}

bool DerHasCountry(const TVaskDer& entry, const std::string& code) {
  std::string wanted = Upper(code);
  // Done after the folding, so "xk" is mapped as well.
  if (wanted == "XK") wanted = "YU";
  for (const std::string& c : entry.GetCountries())
    if (Upper(c) == wanted) return true;
  return false;
}

// Compares byte for byte, without the case folding and the XK mapping of DerHasCountry.
bool DerSharesCountry(const TVaskDer& entry, const std::vector<std::string>& codes) {
  for (const std::string& c : entry.GetCountries())
    if (std::find(codes.begin(), codes.end(), c) != codes.end()) return true;
  return false;
}

std::string GetEftaRestCountries(const TVaskDer& entry) {
  std::string out;
  const TVaskOrig* group = entry.Group();
  for (const char* code : {"CH", "IS", "LI", "NO"}) {
    bool named = false;
    // A code counts as named when it occurs anywhere in the text of any preference of the group.
    // If those texts name CH and NO, the result is "IS, LI"; an entry without a group gets all
    // four.
    for (const TVaskDerFull* e : group ? group->Preferences() : TVaskDerFullList())
      if (e->Der().GetText().find(code) != std::string::npos) named = true;
    if (named) continue;
    if (!out.empty()) out += ", ";
    out += code;
  }
  return out;
}

}  // namespace velor::tariff
