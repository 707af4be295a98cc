/*
 * Builds the HTML franchise note of a tariff code from FILE-H records. Load writes the table of
 * additional codes, asks FranchiseRows for the product and salt rows that cover the code, and
 * hands them to AppendList, which prints them under a stored note. The rows travel as one string
 * of "CAS|name" lines, each ended by a CR, which FranchiseRows writes and AppendList splits again.
 */
#include "tariff/notafranquicia.h"

#include <cstring>
#include <optional>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/noterecords.h"
#include "tariff/saleslist.h"
#include "ui/platform.h"

namespace velor::tariff {

namespace {

std::string Part(const char* text, int column) {
  return FieldColumn(text, 0, column);
}

// The FILE-H note `key` and "<p>", or nothing without one.
std::string HNote(const char* key) {
  TDBNotaH note;
  dblayer::TDB* db = note.DB();
  db->SelectKey(0);
  db->SetKey(key);
  // The prefix read lets a short key match. A missing note gives an empty string, so the list
  // below it is still printed.
  if (!note.ReadRecord(dblayer::kModePrefix)) return {};
  return std::string(note.Text(), note.TextLength()) + "<p>";
}

// The list of `rows` under its note, as a preformatted block.
void AppendList(foundation::THtmlString& body, const char* note_key, const std::string& rows) {
  body.Append("<br>");
  body.AppendStr(HNote(note_key));
  body.Append("<pre>   <u>CAS RN</u>         <u>DENOMINACI&Oacute;N</u><p>");
  for (std::size_t at = 0; at < rows.size();) {
    std::size_t end = rows.find('\r', at);
    // A last row without a CR runs to the end of the string; `at` then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = rows.size();
    const std::string row = rows.substr(at, end - at);
    body.AppendFmt("   %-12S   %s<br>", {Part(row.c_str(), 0), Part(row.c_str(), 1)});
    at = end + 1;
  }
  body.Append("</pre></dl>");
}

}  // namespace

std::string FranchiseRows(const char* key, const char* prefix) {
  const std::string code = key ? CodeKeyText(key) : std::string();
  TDBNotaH list;
  // Set before the first read, because the decode inside each read drops this many bytes. For
  // "FNQ_" that is 4, so the text starts at the covered code.
  list.KeyPrefix = static_cast<std::int32_t>(std::strlen(prefix));
  dblayer::TDB* db = list.DB();
  db->SelectKey(0);
  db->SetKeyStr(std::string(prefix) + code.substr(0, 6));
  std::string rows;
  for (bool ok = list.ReadRecord(dblayer::kModePrefix); ok;
       ok = list.ReadRecord(dblayer::kModeNextPrefix)) {
    const std::string covered = Part(list.Text(), 0);
    // The key holds at most six digits of the code, but a row can cover a longer prefix. For code
    // 2937110000 a row covering 29371100 stays and one covering 29371190 is skipped.
    if (code.compare(0, covered.size(), covered) != 0 || covered.size() > code.size()) continue;
    rows += Part(list.Text(), 1) + "|" + Part(list.Text(), 2) + "\r";
  }
  return rows;
}

std::string LoadSalesList() {
  TDBNotaH list;
  dblayer::TDB* db = list.DB();
  db->SelectKey(0);
  db->SetKey("SAL");
  if (!list.ReadRecord(dblayer::kModePrefix))
    throw foundation::Exception("Lista de Sales no encontrada");
  return FormatSalesList(std::string_view(list.Text(), list.TextLength()));
}

bool TNotaFranquicia::Load(const DutyDecoded& record) {
  body_.Clear();
  const TDutyFields& fields = record.Fields;
  if (!fields.Franchise) return false;
  std::optional<ui::ScopedCursor> busy;
  if (ui::HasPlatform()) busy.emplace(ui::Cursor::HourGlass);
  body_.Append(
      "<p>Para esta partida arancelaria se debe tomar uno de los siguientes c&oacute;digos "
      "adicionales, &uacute;nicamente cuando se trate de <b>IMPORTACIONES:</b><dl><dd>");
  body_.Append(
      "<table><tr><td><b>2500</b><td> Mercanc&iacute;a sujeta a franquicia.<tr><td><b>2501</b>"
      "<td> Los dem&aacute;s.</table></dl><p>");
  std::string products, salts, sales;
  if (fields.Franchise1) products = FranchiseRows(fields.CodeKey, "FNQ_");
  if (fields.Franchise2) {
    salts = FranchiseRows(fields.CodeKey, "FNQSAL_");
    // Salt rows go into the first list as well as into their own.
    products += salts;
    // Read before either list is appended, so a missing sales list raises while the body holds
    // only the opening table.
    sales = LoadSalesList();
  }
  if (!products.empty()) AppendList(body_, "NTFRQFRQ", products);
  if (!salts.empty()) {
    AppendList(body_, "NTFRQSAL", salts);
    body_.Append(codepage::Ansi("<p>Lista de prefijos y sufijos que describen en combinación con "
                                "los productos de la lista anterior las sales, ésteres o hidratos "
                                "de tales productos.<p>")
                     .c_str());
    body_.Append("<dl><dd>");
    body_.AppendStr(sales);
    body_.Append("</dl>");
  }
  return true;
}

}  // namespace velor::tariff
