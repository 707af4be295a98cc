/*
 * Finds the extended additional codes that apply to a tariff code and writes them as one HTML
 * document. LoadCodes scans the "CE" records, lets CodExtRecordStep decide on each one and leaves
 * the sorted items in codes_. Load calls it first, then fetches each item's "@CE" text and writes
 * it as a table row under direction and country headings. Both passes read through record_, so
 * each sets the KeyPrefix it needs before reading. HasCodigosAdicionalesExt runs only the first
 * pass and builds no body.
 */
#include "tariff/notacodext.h"

#include <cctype>
#include <vector>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/codextrecords.h"
#include "tariff/countries.h"
#include "tariff/htmltext.h"
#include "tariff/origins.h"

namespace velor::tariff {

namespace {

bool Given(const char* text) {
  return text != nullptr && *text != 0;
}

// Writes nothing when no table is open, so it can be called before any heading and again at the
// end. Resetting `open` makes the next row start a new table.
void CloseTable(foundation::THtmlString& body, bool& open) {
  if (open) body.Append("</table></dl><p>");
  open = false;
}

}  // namespace

TNotaCodExt::TNotaCodExt() : record_(std::make_unique<TDBNotaE>()) {}
TNotaCodExt::~TNotaCodExt() = default;

void TNotaCodExt::LoadCodes(const char* key, int group, char direction, const char* countries) {
  codes_.Clear();
  const std::string code = key ? CodeKeyToStr(key) : std::string();
  TDBPais country;
  // The range test must stay ahead of the kCountryOriginLetters access: a group of -1 gives false
  // instead of a read outside the array.
  const CountryInGroup in_group = [&](const std::string& sigla, int index) {
    return country.FindSigla(sigla.c_str()) && index >= 0 && index < kOriginGroupCount &&
           country.HasOrig(kCountryOriginLetters[index]);
  };
  record_->KeyPrefix = 2;
  dblayer::TDB* db = record_->DB();
  db->SelectKey(0);
  db->SetKeyStr("CE" + code.substr(0, 2));
  std::vector<std::string> items;
  std::string item;
  for (bool ok = record_->ReadRecord(dblayer::kModePrefix); ok;
       ok = record_->ReadRecord(dblayer::kModeNextPrefix)) {
    const CodExtStep step =
        CodExtRecordStep(std::string_view(record_->Text(), record_->TextLength()), code,
                         static_cast<std::size_t>(ShortCodeLen()), group, direction,
                         Given(countries) ? countries : "", in_group, item);
    if (step == CodExtStep::kStop) break;
    if (step == CodExtStep::kAdd) items.push_back(item);
  }
  // Load starts a heading whenever direction or country changes, so unsorted items would repeat
  // headings.
  SortCodExtItems(items);
  for (const std::string& s : items) codes_.AddStr(s);
}

bool TNotaCodExt::Load(const char* key, int group, char direction, const char* countries) {
  body_.Clear();
  LoadCodes(key, group, direction, countries);
  if (codes_.Count() == 0) return false;
  body_.Append(codepage::Ansi("<p>Para esta partida arancelaria son de aplicación los siguientes "
                              "Códigos Adicionales.")
                   .c_str());
  // LoadCodes leaves this at 2, so it must be set again after that call and before the reads
  // below.
  record_->KeyPrefix = 12;
  TDBPais country;
  char current_direction = 0;
  std::string current_country;
  bool open = false;
  for (std::int32_t i = 0; i < codes_.Count(); ++i) {
    const std::string item = codes_.GetStr(i);
    dblayer::TDB* db = record_->DB();
    db->SelectKey(0);
    db->SetKeyStr("@CE" + item);
    // Tested before any heading is written, so an item without text leaves no empty heading
    // behind. Rows already written stay, and the result is still true.
    if (!record_->ReadRecord(dblayer::kModeEqual)) break;
    const char way = item[6];
    if (way != current_direction) {
      current_direction = way;
      // Forgetting the country makes it get its heading again under the new direction, even if the
      // previous direction ended with the same one.
      current_country.clear();
      CloseTable(body_, open);
      if (way == 'I')
        body_.Append(codepage::Ansi("<br><p>Únicamente para <b>IMPORTACIONES</b>:").c_str());
      else if (way == 'E')
        body_.Append(codepage::Ansi("<br><p>Únicamente para <b>EXPORTACIONES</b>:").c_str());
      else
        body_.Append("<br><p>Tanto para <b>IMPORTACIONES</b> como <b>EXPORTACIONES</b>:");
    }
    // Characters 0-3 are the code, 4-5 the country padded with blanks, 6 the direction: "A123MAI"
    // gives "A123", "MA" and 'I'.
    std::string sigla = item.substr(4, 2);
    while (!sigla.empty() && sigla.back() == ' ') sigla.pop_back();
    if (!sigla.empty() && sigla != current_country) {
      // Remembered even when no heading follows, so an unknown country is looked up once per run
      // of items, not once per row.
      current_country = sigla;
      if (std::isalpha(static_cast<unsigned char>(sigla[0])) && country.FindSigla(sigla.c_str())) {
        CloseTable(body_, open);
        body_.Append(
            codepage::Ansi("<p>Los siguientes códigos sólo son aplicables para <b>").c_str());
        body_.AppendStr(HtmlEscape(country.Name()));
        body_.Append("</b>.");
      }
    }
    if (!open) body_.Append("<dl><dd><table>");
    open = true;
    body_.Append("<tr><td valign=top><b> ");
    body_.AppendStr(HtmlEscape(item.substr(0, 4)));
    body_.Append(" </b><td> &nbsp;");
    body_.AppendN(record_->Text(), record_->TextLength());
  }
  CloseTable(body_, open);
  return true;
}

bool TNotaCodExt::LoadForEntry(const DutyDecoded& record, const TVaskDer& entry) {
  // An entry without a group passes -1, which accepts any group.
  const std::string countries = CountryTextOf(entry);
  return Load(record.Fields.CodeKey, entry.Group() ? entry.Group()->Index() : -1, 0,
              countries.c_str());
}

std::string CountryTextOf(const TVaskDer& entry) {
  const std::string& text = entry.GetText();
  switch (entry.GetKind()) {
    case TVaskDer::kPreference:
      return text;
    case TVaskDer::kMeasure:
      return text.size() > 2 ? text.substr(2) : std::string();
    default:
      return {};
  }
}

bool HasCodigosAdicionalesExt(const DutyDecoded& record, const TVaskDer& entry, char direction) {
  TNotaCodExt note;
  const std::string countries = CountryTextOf(entry);
  note.LoadCodes(record.Fields.CodeKey, entry.Group() ? entry.Group()->Index() : -1, direction,
                 countries.c_str());
  return note.Codes().Count() > 0;
}

}  // namespace velor::tariff
