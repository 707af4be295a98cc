/*
 * Formats a text of entries separated by '@' as HTML: a three-column table when the text has two
 * tabs with an '@' somewhere after them, otherwise running text with the separators turned into
 * punctuation.
 */
#include "tariff/saleslist.h"

namespace velor::tariff {

namespace {

constexpr auto npos = std::string_view::npos;

bool IsTable(std::string_view text) {
  const std::size_t tab1 = text.find('\t');
  if (tab1 == npos) return false;
  const std::size_t tab2 = text.find('\t', tab1 + 1);
  return tab2 != npos && text.find('@', tab2 + 1) != npos;
}

void Cell(std::string& out, std::string_view part) {
  out += "<TD valign=\"top\" bgcolor=\"#EEEEEE\">";
  if (part.empty())
    out += "&nbsp;";
  else
    out += part;
  out += "</TD>";
}

}  // namespace

std::string FormatSalesList(std::string_view text) {
  std::string out;
  if (!IsTable(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A closing '@' becomes a full stop, any other a comma and a blank: "a@b@" gives "a, b.".
      if (text[i] != '@')
        out += text[i];
      else if (i + 1 == text.size())
        out += '.';
      else
        out += ", ";
    }
    return out;
  }
  out += "<p><TABLE width=\"100%\" bgcolor=\"#EEEEEE\" border=0 cellpadding=4 cellspacing=0>";
  out += "<THEAD><TR bgcolor=#6699CC>";
  for (const char* head : {"Prefijo o sufijo elegido", "Sin&oacute;nimos",
                           "Denominaci&oacute;n sistem&aacute;tica en caso de diferir de la "
                           "anterior"})
    out += std::string("<TH align=\"left\"><font color=#ffffff>") + head + "</font></TH>";
  out += "</TR></THEAD>";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('@', at);
    // Only entries closed by '@' become rows; text after the last '@' is left out.
    if (end == npos) break;
    const std::string_view entry = text.substr(at, end - at);
    const std::size_t tab1 = entry.find('\t');
    const std::size_t tab2 = tab1 == npos ? npos : entry.find('\t', tab1 + 1);
    // The split below needs both tab positions; an entry without them ends the table, and the rows
    // written so far are kept.
    if (tab2 == npos) break;
    out += "<TR bgcolor=\"#EEEEEE\">";
    Cell(out, entry.substr(0, tab1));
    Cell(out, entry.substr(tab1 + 1, tab2 - tab1 - 1));
    // Further tabs in the entry stay in this third cell.
    Cell(out, entry.substr(tab2 + 1));
    out += "</TR>";
    at = end + 1;
  }
  out += "</TABLE>";
  return out;
}

}  // namespace velor::tariff
