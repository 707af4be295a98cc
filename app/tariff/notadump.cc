/*
 * Builds the HTML document of a tariff code's anti-dumping notes, optionally narrowed by a country
 * filter. LoadKeys gathers note ids into keys_ through TDBNotaE; Load then reads each note through
 * TDBNotaDump under "DP" plus its id and has Render turn the text into HTML. LoadForEntry picks
 * the filter from the entry and calls Load.
 */
#include "tariff/notadump.h"

#include <algorithm>

#include "codepage/codepage.h"
#include "foundation/msgdlg.h"
#include "tariff/codekey.h"
#include "tariff/countries.h"
#include "tariff/dutytables.h"
#include "tariff/notacodext.h"
#include "tariff/noterecords.h"
#include "tariff/options.h"

namespace velor::tariff {

namespace {

constexpr std::int32_t kDumpKeyPrefix = 14;
constexpr std::size_t kDumpIdLength = 4;

}  // namespace

void TNotaDump::LoadKeys(const char* key) {
  keys_.Clear();
  TDBNotaE record;
  record.KeyPrefix = kDumpKeyPrefix;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKeyStr("DP" + (key ? CodeKeyToStr(key) : std::string()));
  // An id is at most the first four bytes of the record's text: "0123ABC" gives "0123", while a
  // shorter text is taken whole.
  for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
       ok = record.ReadRecord(dblayer::kModeNextPrefix))
    keys_.AddStr(
        std::string_view(record.Text(), std::min<std::size_t>(record.TextLength(), kDumpIdLength)));
}

bool TNotaDump::Render(std::string& out, const char* text, bool canary, const char* filter,
                       const CountryNameLookup& lookup) {
  // A lookup given by the caller replaces the country table; without one, a TDBPais serves this
  // call alone, and a country it does not find makes the lookup return false with `name`
  // unchanged.
  if (lookup) return RenderDumpText(out, text ? text : "", canary, filter ? filter : "", lookup);
  TDBPais country;
  return RenderDumpText(out, text ? text : "", canary, filter ? filter : "",
                        [&](const std::string& sigla, std::string& name) {
                          if (!country.FindSigla(sigla.c_str())) return false;
                          name = country.Name();
                          return true;
                        });
}

bool TNotaDump::Load(const DutyDecoded& record, const char* filter) {
  body_.Clear();
  if (record.Fields.DumpText.empty()) return false;
  LoadKeys(record.Fields.CodeKey);
  // The error box appears only when the record has a DumpText but no keys were found; a record
  // without DumpText has already returned false silently.
  if (keys_.Count() == 0) {
    foundation::ErrorBoxFmt(
        ApplicationTitleText().c_str(),
        codepage::Ansi("No hay información de Derechos Anti-Dumping para %s").c_str(),
        {record.Fields.DottedCode});
    return false;
  }
  const char* shown = filter != nullptr && *filter != 0 ? filter : nullptr;
  TDBNotaDump note;
  int counted = 0;
  std::string scratch;
  for (std::int32_t i = 0; i < keys_.Count(); ++i) {
    dblayer::TDB* db = note.DB();
    db->SelectKey(0);
    db->SetKeyStr(std::string("DP") + keys_.GetStr(i));
    if (!note.ReadRecord(dblayer::kModeEqual)) continue;
    if (!Render(scratch, note.Text(), IsCanaryMode(), shown)) continue;
    // Only notes that were found and rendered are counted, so the rule falls between shown notes:
    // with three keys and the second one rejected by Render, one rule is written.
    if (++counted > 1) body_.Append("<p><hr width=100%><p>");
    if (!AppVelorOptions().ReportMode)
      body_.AppendFmt("<b>%s</b>: %s<p>", {"C&oacute;digo", record.Fields.DottedCode});
    body_.AppendStr(scratch);
  }
  return counted > 0;
}

bool TNotaDump::LoadForEntry(const DutyDecoded& record, const TVaskDer& entry) {
  const TVaskDer::Kind kind = entry.GetKind();
  // Preferences and measures carry their country in the entry text; other kinds use DumpCountries.
  // An empty result means no filter.
  const std::string filter = kind == TVaskDer::kPreference || kind == TVaskDer::kMeasure
                                 ? CountryTextOf(entry)
                                 : entry.DumpCountries();
  return Load(record, filter.c_str());
}

}  // namespace velor::tariff
