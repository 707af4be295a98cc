/*
 * Turns an anti-dumping note text into HTML in one forward pass. RenderDumpText has ParseDumpItem
 * read one item at a time, each call returning the position for the next, and writes the item at
 * once. Three flags carry state between items: whether the table is open, whether an origin is
 * unfinished and whether items are being skipped. Skipped items are still parsed, so a grammar
 * error in them raises as well.
 */
#include "tariff/dumptext.h"

#include <cstring>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/vtprintf.h"
#include "tariff/countrylist.h"
#include "tariff/htmltext.h"

namespace velor::tariff {

namespace {

constexpr char kSep = '\\';

struct Named {
  const char* name;
  int value;
};

constexpr Named kTags[] = {
    {"Dump", kDumpHead},           {"Text", kDumpText},         {"TextCan", kDumpTextCan},
    {"Draw", kDumpDraw},           {"Orig", kDumpOrig},         {"Code", kDumpCode},
    {"Excepcion", kDumpExcepcion}, {"Exencion", kDumpExencion}, {"EndEx", kDumpEndEx},
    {"EndOrig", kDumpEndOrig},     {"Ref", kDumpRef},           {"Obsv", kDumpObsv},
};

enum Key { kTxt, kSuffix, kPais, kDer, kCodAdd };
constexpr Named kKeys[] = {
    {"Txt", kTxt}, {"Suffix", kSuffix}, {"Pais", kPais}, {"Der", kDer}, {"CodAdd", kCodAdd}};

// Folds only a to z; accented bytes must match exactly.
bool SameText(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

template <std::size_t N>
int Lookup(const Named (&table)[N], std::string_view name) {
  for (const Named& n : table)
    if (SameText(name, n.name)) return n.value;
  // The values in both tables are 0 or above, so a negative result can only mean an unknown name.
  return -1;
}

[[noreturn]] void Fail(int number) {
  throw foundation::Exception(foundation::VtFormat("DUMP. Error %d", {number}));
}

// Opens two tables, one inside a cell of the other, which is why each closing writes two end tags.
constexpr auto kTableHead = codepage::Ansi(
    "<table width=100% border><tr><td><table width=100%><tr><td align=center><i>Orígenes</i>"
    "</td><td align=center><i>Cód. Adicional</i></td><td align=left><i>Tipos / Exenciones / "
    "Excepciones</i></td>");

}  // namespace

// In "\Dump\Txt\Tubos\End\Orig" read from 0, the tag ends at 5, the key at 9 and the value at 15;
// "End" starts at 16 and the result is 19, the backslash that opens Orig.
std::size_t ParseDumpItem(std::string_view text, std::size_t pos, DumpItem& item) {
  item = DumpItem{};
  if (pos >= text.size() || text[pos] != kSep) Fail(1);
  const std::size_t tag_end = text.find(kSep, pos + 1);
  if (tag_end == std::string_view::npos) Fail(2);
  item.kind = Lookup(kTags, text.substr(pos + 1, tag_end - pos - 1));
  if (item.kind < 0) Fail(3);
  std::size_t at = tag_end + 1;
  for (;;) {
    const std::string_view rest = text.substr(at);
    // "End" has no value and is not in kKeys, so it is tested before the key lookup. A longer name
    // that begins with these letters raises error 6.
    if (rest.size() >= 3 && SameText(rest.substr(0, 3), "End")) {
      if (rest.size() == 3) return text.size();
      if (rest[3] == kSep) return at + 3;
      Fail(6);
    }
    const std::size_t key_end = text.find(kSep, at);
    if (key_end == std::string_view::npos) Fail(rest.empty() ? 6 : 4);
    const int key = Lookup(kKeys, text.substr(at, key_end - at));
    if (key < 0) Fail(5);
    const std::size_t value_end = text.find(kSep, key_end + 1);
    if (value_end == std::string_view::npos) Fail(6);
    // A value runs to the next backslash and so cannot contain one. A key given twice keeps its
    // last value.
    std::string value(text.substr(key_end + 1, value_end - key_end - 1));
    switch (key) {
      case kTxt:
        item.txt = std::move(value);
        break;
      case kSuffix:
        item.suffix = std::move(value);
        break;
      case kPais:
        item.pais = std::move(value);
        break;
      case kDer:
        item.der = std::move(value);
        break;
      default:
        item.codadd = std::move(value);
        break;
    }
    at = value_end + 1;
  }
}

bool RenderDumpText(std::string& out, std::string_view text, bool canary, std::string_view filter,
                    const CountryNameLookup& lookup) {
  // An exception later on leaves the HTML written so far in `out`.
  out.clear();
  if (text.empty()) return false;
  DumpItem item;
  std::size_t pos = ParseDumpItem(text, 0, item);
  if (item.kind != kDumpHead) Fail(15);
  out += "<p><b>Producto:</b> " + item.txt + "<p>";

  bool table_open = false, origin_pending = false, skipping = false;
  int countries = 0;
  // Leaves the table open while an origin still awaits its EndOrig, so text inside an origin stays
  // in the table. Origins that follow one another share one table.
  auto close_table = [&] {
    if (table_open && !origin_pending) {
      out += "</table></table><br><br>";
      table_open = false;
    }
  };
  while (pos < text.size()) {
    pos = ParseDumpItem(text, pos, item);
    // Only EndOrig ends the skipping, so the codes and exceptions of a filtered-out origin go with
    // it. Without an EndOrig the rest of the text is dropped.
    if (skipping) {
      if (item.kind == kDumpEndOrig) {
        skipping = false;
        origin_pending = false;
      }
      continue;
    }
    switch (item.kind) {
      case kDumpText:
      case kDumpTextCan:
        close_table();
        if (canary || item.kind == kDumpText) {
          if (!item.suffix.empty()) out += "<b>" + item.suffix + "</b> ";
          out += item.txt + "<p>";
        }
        break;
      case kDumpDraw:
        if (!item.suffix.empty()) out += "<b>" + item.suffix + "></b><p>";
        out += "<pre>" + item.txt + "</pre><p>";
        break;
      case kDumpOrig:
      case kDumpCode: {
        // An item without a country passes every filter. The test precedes all output, so a
        // filtered origin leaves no row; a filtered Code inside a shown origin skips the rest of
        // that origin.
        if (!item.pais.empty() && !filter.empty() && !CountryListContains(filter, item.pais)) {
          skipping = true;
          break;
        }
        if (item.kind == kDumpOrig) {
          if (!table_open) {
            out += kTableHead.view();
            table_open = true;
          }
          origin_pending = true;
          out += "<tr><td colspan=3><hr width=100%></td>";
        }
        out += "<tr><td valign=top align=center> ";
        std::string name;
        // Only names the lookup finds are counted. An unknown code still gets its row, with the
        // country cell left empty.
        if (!item.pais.empty() && lookup && lookup(item.pais, name)) {
          ++countries;
          out += "<b><Font Color='Blue'> " + HtmlEscape(name) + "</Font></b>";
        }
        out += "</td><td valign=top align=center> ";
        if (!item.codadd.empty()) out += "<b>" + item.codadd + "</b>";
        out += "</td><td valign=top align=left> ";
        if (!item.der.empty()) out += "<b>Tipo:</b> " + item.der + "<br>";
        if (!item.txt.empty()) out += item.txt + "<br>";
        break;
      }
      case kDumpExcepcion:
      case kDumpExencion:
        // Two blank cells put the text in the third column, under the duties.
        out += "<tr><td> </td><td> </td><td> ";
        if (!item.suffix.empty())
          out += "<b>" + item.suffix + "</b> ";
        else if (item.kind == kDumpExcepcion)
          out += "<b><Font Color='Red'>EXCEPCIONES:</Font></b> ";
        else
          out += "<b><Font Color='Red'>EXENCIONES:</Font></b> ";
        if (!item.txt.empty()) out += item.txt + "<br>";
        break;
      case kDumpEndEx:
        break;
      case kDumpEndOrig:
        origin_pending = false;
        break;
      case kDumpRef:
      case kDumpObsv:
        close_table();
        if (!item.suffix.empty()) out += "<p><b>" + item.suffix + "</b><br>";
        if (item.kind == kDumpRef)
          out += item.txt;
        else
          out += "<p><b>OBSERVACIONES:</b><br>" + item.txt;
        break;
      // Only a later Dump item gets here: every other kind the parser can return has a case above.
      default:
        throw foundation::Exception(foundation::VtFormat("DUMP. Tipo desconocido %d", {item.kind}));
    }
  }
  // Unlike close_table, this ignores `origin_pending`, so a last origin without its EndOrig still
  // gets its table closed.
  if (table_open) out += "</table></table>";
  out += "<br><br>";
  if (countries == 0) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace velor::tariff
