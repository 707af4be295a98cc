/*
 * Builds the tariff report of one duty entry as HTML, appended section by section to a single
 * string. BuildInforme switches report mode on and runs Report::Build, which first settles the
 * countries the report is about, then loads anti-dumping and franchise data, and then writes
 * descriptions, duties, taxes, trade regimes and additional codes. The settled country or country
 * list steers DutyBlocks, which chooses the entries, and AppendDerBlock, which drops repeated or
 * no better ones by comparing them with those already shown.
 */
#include "tariff/informe.h"

#include <algorithm>
#include <memory>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/docbuilders.h"
#include "tariff/dutyrecord.h"
#include "tariff/dutytables.h"
#include "tariff/htmltext.h"
#include "tariff/notacodadd.h"
#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/notataxes.h"
#include "tariff/notekinds.h"
#include "tariff/options.h"
#include "tariff/symboltables.h"
#include "ui/readerrors.h"
#include "ui/xwutil.h"

namespace velor::tariff {

namespace {

// Copies the characters, so the result outlives the temporary that the ANSI macro takes them from.
std::string A(const char* ansi) {
  return ansi;
}
#define ANSI(text) A(codepage::Ansi(text).c_str())

std::string Join(const std::vector<std::string>& items, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

std::string EscapedNames(const std::vector<std::string>& names) {
  std::vector<std::string> escaped;
  for (const std::string& n : names) escaped.push_back(HtmlEscape(n));
  return Join(escaped, ", ");
}

// Restores the earlier ReportMode on every way out of the scope, early returns and exceptions
// included. Copying is barred because a second object would restore the option again, at the wrong
// time.
class ReportModeScope {
 public:
  ReportModeScope() : saved_(AppVelorOptions().ReportMode) { AppVelorOptions().ReportMode = true; }
  ~ReportModeScope() { AppVelorOptions().ReportMode = saved_; }
  ReportModeScope(const ReportModeScope&) = delete;
  ReportModeScope& operator=(const ReportModeScope&) = delete;

 private:
  bool saved_;
};

// Finds the first "code=text" line and returns the text after the "=". Since the "=" must follow
// the code directly, code "AB" does not match a line "ABC=x". The found flag separates a missing
// code from one whose text is empty; a nil list counts as missing.
std::string ListText(SymbolList which, const std::string& code, bool& found) {
  found = false;
  const foundation::XStringList* list = GetSymbolList(which);
  for (std::int32_t i = 0; list && i < list->Count(); ++i) {
    const std::string line = list->GetStr(i) ? list->GetStr(i) : "";
    if (line.size() > code.size() && line.compare(0, code.size(), code) == 0 &&
        line[code.size()] == '=') {
      found = true;
      return line.substr(code.size() + 1);
    }
  }
  return {};
}

std::string RegComTable(const std::string& text) {
  // An empty regime gives no markup at all, not an empty table.
  if (text.empty()) return {};
  std::string out = "<table>";
  for (const auto& [code, meaning] : RegComEntries(text))
    out += "<tr><td align=RIGHT valign=TOP><b>" + HtmlEscape(code) + ":</b></td><td>" +
           HtmlEscape(meaning) + "</td></tr>";
  return out + "</table><p>";
}

// Groups 2 and 4 have fixed texts, and other groups except 1 use their own name. Group 1 is worded
// from the looked-up country when there is one, otherwise from the entry's country list.
std::string OriginText(const TVaskDer& entry, const TDBPais* country) {
  const int g = entry.Group() ? entry.Group()->Index() : 0;
  if (g == 2) return ANSI("MEDITERRÁNEOS");
  if (g == 4) return "TERCEROS";
  const std::string eee = ANSI("Espacio Económico Europeo");
  if (g != 1) return entry.Group() ? entry.Group()->Name() : "";
  if (country) {
    const int code = std::atoi(country->Code().c_str());
    if (code == 24 || code == 28 || code == 37) return eee;
    if (code == 39) return "EFTA";
    return "Acuerdo Preferencial";
  }
  const std::vector<std::string> codes = entry.GetCountries();
  bool member = false, swiss = false;
  for (const std::string& c : codes) {
    if (c == "NO" || c == "IS" || c == "LI" || c == "CH") {
      member = true;
      if (c == "CH") swiss = true;
    } else if (member) {
      member = false;
      break;
    }
  }
  if (!member) return "Acuerdo Preferencial";
  // A list holding just "CH" gives "EFTA"; "NO" with "CH" gives "EFTA / Espacio Económico
  // Europeo".
  if (swiss) return codes.size() == 1 ? "EFTA" : "EFTA / " + eee;
  return eee;
}

// Serves one Build call, since the text and the shown entries pile up in the object. It holds
// references and pointers to the record and its entries, so these must outlive it and must not be
// rebuilt meanwhile.
class Report {
 public:
  Report(const DutyDecoded& record, const TVaskDer& entry) : record_(record), entry_(entry) {}
  std::string Build(const std::string& given, std::string& title);

 private:
  void DutyBlocks();
  void AppendDerBlock(const TVaskDer& e, bool favourable, bool show_countries);

  const DutyDecoded& record_;
  const TVaskDer& entry_;
  std::string out_;
  std::string code_;                  // the report's country code
  std::unique_ptr<TDBPais> country_;  // its record, when one was looked up
  // Empty together with a nil country_ means that the report covers the whole group.
  std::vector<std::string> codes_;    // the entry's country list
  std::vector<std::string> names_;
  // Entries already written, in order; AppendDerBlock measures later ones against them.
  std::vector<const TVaskDer*> shown_;
};

// Returns an empty text and leaves the title alone when the country or one of the two descriptions
// cannot be read, as nothing has been written by then.
std::string Report::Build(const std::string& given, std::string& title) {
  const TVaskOrig* group = entry_.Group();
  const int g = group ? group->Index() : 0;
  code_ = given;
  bool efta_list = false;
  // For a base entry of group 1 the remaining EFTA countries replace the entry's own list. If just
  // one remains, it also overrides the country the caller gave.
  if (entry_.GetKind() == TVaskDer::kBase && g == 1) {
    const std::string rest = GetEftaRestCountries(entry_);
    if (!rest.empty()) {
      codes_ = ParseCountryList(rest);
      efta_list = true;
      if (codes_.size() == 1) code_ = codes_[0];
    }
  }
  if (!efta_list) codes_ = entry_.GetCountries();

  if (!code_.empty()) {
    country_ = std::make_unique<TDBPais>();
    if (!country_->FindSigla(code_.c_str())) return {};
  }
  if (!codes_.empty()) {
    // Names are collected even when a single country is set; the sections below give the country
    // precedence.
    names_ = GetCountryNames(codes_);
  } else if (code_.empty() && entry_.GetKind() == TVaskDer::kBase && entry_.OriginIndex() == 1) {
    const std::string rest = GetEftaRestCountries(entry_);
    // Two characters are one country code, so it is looked up as a single country; a longer text
    // is parsed as a list.
    if (rest.size() == 2) {
      code_ = rest;
      country_ = std::make_unique<TDBPais>();
      if (!country_->FindSigla(code_.c_str())) return {};
    } else if (!rest.empty()) {
      codes_ = ParseCountryList(rest);
      names_ = GetCountryNames(codes_);
    }
  }

  // Anti-dumping.
  TNotaDump dump;
  bool dump_found;
  if (country_) {
    // The measures for XK are looked up under YU, while code_ stays XK for choosing the duties.
    dump_found = dump.Load(record_, code_ == "XK" ? "YU" : code_.c_str());
  } else if (!codes_.empty()) {
    dump_found = dump.Load(record_, Join(codes_, ",").c_str());
    if (codes_.size() == 1) code_ = codes_[0];
  } else {
    dump_found = dump.LoadForEntry(record_, entry_);
  }

  // Franchises.
  const TDutyFields& f = record_.Fields;
  TNotaFranquicia franchise;
  bool franchises = false;
  // The user is asked only when the code has franchises, and they are loaded only on a yes. A
  // refused or failed load leaves the flag false, which later suppresses both the section and the
  // link to it.
  if (f.Franchise &&
      navi::CenteredMessageBox(ANSI("Esta partida tiene Franquicias Arancelarias\r¿Desea incluir "
                                    "las Franquicias en el informe?"),
                               ANSI("Atención"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    franchises = franchise.Load(record_);

  // Descriptions.
  TDescDB desc, heading;
  // The records stay silent because a failed read is reported below through ShowTextsReadError,
  // with the key that failed.
  desc.ShowErrors = heading.ShowErrors = false;
  int chapter = 0, heading_number = 0;
  KeyChapterHeading(f.CodeKey, chapter, heading_number);
  TCodeKey heading_key;
  HeadingCodeKey(f.CodeKey, heading_key);
  if (!desc.ReadCode(f.CodeKey)) {
    navi::ShowTextsReadError(f.CodeKey);
    return out_;
  }
  if (!heading.ReadCode(heading_key)) {
    navi::ShowTextsReadError(heading_key);
    return out_;
  }
  out_ += "<center>Partida " + std::string(heading.Line().code) + "<p>" +
          HtmlEscape(heading.DisplayText()) + "</center><p>";
  out_ += InformeSection(ANSI("Mercancía"));
  out_ += ANSI("<b>Código Velor: ") + std::string(f.DottedCode) + "</b><p>";
  out_ += ANSI("<b>Descripción:</b><dl><dd><p>");
  TCodeKey own = {};
  std::copy(desc.Key(), desc.Key() + sizeof own, own);
  bool extra_shown = false;
  // A marked key may have an extra line that introduces it. When that line exists its text comes
  // first and the code's own text follows as a bullet; otherwise the own text stands alone.
  if (IsMarkedCodeKey(own) && !IsExtraLineKey(own)) {
    TDescDB extra;
    extra.ShowErrors = false;
    TCodeKey extra_key;
    MakeExtraLineKey(own, extra_key);
    if (extra.ReadCode(extra_key)) {
      out_ += HtmlEscape(extra.DisplayText()) + "<p>";
      out_ += "<ul><li>" + HtmlEscape(desc.DisplayText()) + "</ul>";
      extra_shown = true;
    }
  }
  if (!extra_shown) out_ += HtmlEscape(desc.DisplayText()) + "</dl>";
  // Line breaks are converted after escaping, which would otherwise turn the "<br>" tags into
  // visible text. The loop covers everything written so far and ends because the replacement holds
  // no newline.
  for (std::size_t at = out_.find('\n'); at != std::string::npos; at = out_.find('\n', at))
    out_.replace(at, 1, "<br>");
  out_ += "<p></dl>";

  const foundation::XListInt& notes = desc.Notas();
  if (notes.Count() > 0) {
    // The plural follows the number of notes listed, not the number found; a note that cannot be
    // found is left out.
    out_ += std::string("<dl><dd><b>Nota") + (notes.Count() > 1 ? "s" : "") + ":</b><dl><p>";
    TNotaDesc note;
    for (std::int32_t k = 0; k < notes.Count(); ++k)
      if (note.FindNota(notes.Get(k)))
        out_ += "<dd>" + std::string(note.Text(), note.TextLength()) + "<p>";
    out_ += "</dl></dl>";
  }

  out_ += "<p><b>Origen:</b> " + OriginText(entry_, country_.get()) + "<dl>";
  if (country_)
    out_ += ANSI("<dd><p><b>País:</b> ") + HtmlEscape(country_->Name()) + "<p>";
  else if (!names_.empty())
    out_ += ANSI("<dd><table><tr><td align=RIGHT valign=TOP><b>Países:</b></td><td>") +
            EscapedNames(names_) + "</td></tr></table><br>";
  out_ += "<p></dl>";

  foundation::XStringList symbols;
  desc.GetSymbolNames(symbols);
  if (symbols.Count() > 0) {
    out_ += "<b>Observaciones / Inspecciones:</b><dl><dd>";
    // Collected apart, so that a table is written only when at least one symbol has a text in the
    // list.
    std::string rows;
    for (std::int32_t s = 0; s < symbols.Count(); ++s) {
      const std::string name = symbols.GetStr(s) ? symbols.GetStr(s) : "";
      bool found = false;
      const std::string text = ListText(SymbolList::kOBS, name, found);
      if (found)
        rows += "<tr><td align=RIGHT valign=TOP><b>" + HtmlEscape(name) + ":</b></td><td>" +
                HtmlEscape(text) + "</td></tr>";
    }
    if (!rows.empty()) out_ += "<table>" + rows + "</table><br>";
    out_ += "</dd><p></dl>";
  } else {
    out_ += "<br>";
  }

  bool unit_found = false;
  const std::string unit_text = ListText(SymbolList::kUN, f.Unit, unit_found);
  out_ += "<b>Unidades Suplementarias:</b> " +
          (unit_found ? "<b>" + HtmlEscape(f.Unit) + "</b>: " + HtmlEscape(unit_text) : "--") +
          "<p>";

  out_ += InformeSection("Derechos");
  out_ += "<b>Derechos Arancelarios:</b><p><dl>";
  // Only a country list is repeated here; a single country already stands under the origin.
  if (!country_ && !names_.empty())
    out_ += ANSI("<p><dd><i>(Países: ") + EscapedNames(names_) + ")</i></dd><p>";
  DutyBlocks();
  // The remark depends on the code's flag, but the link only on loaded franchises, because only
  // they guarantee that the "franq" section is written.
  if (f.Franchise) {
    out_ +=
        "<dd><b>Franquicias:</b> Determinados productos pueden estar sujetos a franquicia "
        "arancelaria";
    if (franchises)
      out_ += ANSI(", ver sección <a href=\"#franq\">Códigos Adicionales / Franquicias</a>");
    out_ += ".";
  }
  out_ += "</dl>";
  // Uses the same flag as the "dump" section further down, so the link has its target.
  if (dump_found)
    out_ += ANSI(
        "<p><b>Derecho Antidumping:</b> Para más información ver sección <a "
        "href=\"#dump\">Derechos AntiDumpings / Antisubvención</a>");

  const bool canary = IsCanaryMode();
  out_ +=
      std::string("<br><p><b>") + (canary ? "IGIC" : "IVA") + ":</b> " + HtmlEscape(f.Iva) + "<p>";
  if (record_.NotasIVA.Count() > 0) {
    TNotaIva iva;
    if (iva.Load(record_)) out_ += std::string("<dl><dd>") + iva.Html() + "</dl><p>";
  }
  const bool excise = record_.NotasIE.Count() > 0;
  out_ += "<b>Impuestos Especiales:</b> " + (excise ? ANSI("Sí") : std::string("No")) + "<p>";
  if (excise) {
    TNotaIE ie;
    if (ie.Load(record_)) out_ += std::string("<dl><dd>") + ie.Html() + "</dl><p>";
  }
  if (canary) {
    const std::string aiem = GetAiemText(record_);
    // An empty text or one starting with "-", such as "--", is shown as "No".
    out_ += "<b>AIEM:</b> " +
            (aiem.empty() || aiem[0] == '-' ? std::string("No") : HtmlEscape(aiem)) + "<p>";
    TDBNotaTarifaEsp note;
    // Note number 0 means no note. The number is looked up together with the chapter of the code.
    if (record_.Group(0).AiemNote != 0 && note.FindNotaCap(chapter, record_.Group(0).AiemNote))
      out_ += "<dl><dd>" + std::string(note.Text(), note.TextLength()) + "</dl><p>";
  }

  out_ += InformeSection(ANSI("Régimen de Comercio"));
  out_ += ANSI("<b>Régimen Comercial Importación:</b>") + "<p><dl>";
  if (group) {
    out_ += RegComTable(group->Regime);
    TNotaRegCom regcom;
    if (group->NotasRegCom.Count() > 0 && regcom.Load(record_, g))
      out_ += std::string("<br><dd>") + regcom.Html();
  }
  out_ += "</dl><p>";
  out_ += ANSI("<b>Régimen Comercial Exportación:</b><p><dl>");
  // An empty export regime is shown as "L", so this table is not left out as an empty import
  // regime is.
  out_ += RegComTable(f.RegComExp.empty() ? std::string("L") : f.RegComExp);
  {
    TDBNotaRegComExp note;
    const std::int32_t count = record_.NotasRegComExp.Count();
    for (std::int32_t k = 0; k < count; ++k) {
      if (!note.FindNotaCap(chapter, record_.NotasRegComExp.Get(k))) continue;
      out_ += "<br><dd>" + std::string(note.Text(), note.TextLength());
      if (k + 1 < count) out_ += "<br>";
    }
  }
  out_ += "</dl><p>";

  if (dump_found) {
    out_ += InformeSection(ANSI("<a name=\"dump\">Derechos AntiDumping / Antisubvención</a>"));
    out_ += std::string("<b>Derechos AntiDumping:</b><ul><p>") + dump.Html() + "</ul>";
  }

  const bool needs = NeedsCodAddAgricola(entry_);
  const bool extended = HasCodigosAdicionalesExt(record_, entry_, 0);
  if (needs || extended || franchises) {
    out_ += InformeSection(ANSI("<a name=\"franq\">Códigos Adicionales") +
                           (franchises ? " / Franquicias" : "") + "</a>");
    if (needs) {
      // The headings are numbered only when the agricultural code and the extended codes both
      // apply.
      out_ += extended ? ANSI("<b>Código Adicional 1:</b>") : ANSI("<b>Código Adicional:</b>");
      out_ += ANSI(
          "<p><dl><dd>Este producto requiere un código adicional para poder conocer el "
          "importe del Elemento Agrícola <i>(consultar dbVelor)</i><p></dl>");
    }
    TNotaCodExt codext;
    if (extended && codext.LoadForEntry(record_, entry_)) {
      out_ += needs ? ANSI("<b>Código Adicional 2:</b>") : ANSI("<b>Código Adicional:</b>");
      out_ += std::string("<p><dl><dd>") + codext.Html() + "</dl>";
    }
    if (franchises)
      out_ += std::string("<p><b>Franquicias:</b><p><dl><dd>") + franchise.Html() + "</dl>";
  }

  const TAppVelorOptions& options = AppVelorOptions();
  title = "Informe Arancelario";
  // The suffix matters only with both modules present: Canary mode then gives "Informe Arancelario
  // - Canarias", while a single module leaves the plain title.
  if (static_cast<int>(options.SpainModule) + static_cast<int>(options.CanaryModule) > 1)
    title += std::string(" ") + (canary ? "- Canarias" : "");
  return out_;
}

// The order of the calls matters, since AppendDerBlock compares each entry with the ones written
// before it. Base or preference duties go first to be the yardstick, then measures, then codes. A
// group without a base duty writes nothing.
void Report::DutyBlocks() {
  const TVaskOrig* group = entry_.Group();
  if (!group || !group->Base()) return;
  // For the whole group only the base duty and the codes are written; preferences and measures are
  // left out.
  if (!country_ && codes_.empty()) {
    AppendDerBlock(group->Base()->Der(), true, true);
    for (const TVaskDerFull* e : group->Codes()) AppendDerBlock(e->Der(), true, true);
    return;
  }
  // The country selection, or the shared-country one with the entry's
  // countries shown.
  const bool show = !country_;
  // With a looked-up country an entry must cover that country; otherwise it must share at least
  // one with the list.
  const auto selected = [&](const TVaskDer& e) {
    return country_ ? DerHasCountry(e, code_) : DerSharesCountry(e, codes_);
  };
  const TVaskDerFullList& prefs = group->Preferences();
  bool any = false;
  for (std::size_t k = 1; k < prefs.size(); ++k)
    if (selected(prefs[k]->Der())) {
      AppendDerBlock(prefs[k]->Der(), true, show);
      any = true;
    }
  // The base duty stands in only when no preference covers the chosen countries.
  if (!any) AppendDerBlock(group->Base()->Der(), true, show);
  // Measures pass false and so are shown even when they are no better than the duties above.
  for (const TVaskDerFull* e : group->Measures())
    if (selected(e->Der())) AppendDerBlock(e->Der(), false, show);
  for (const TVaskDerFull* e : group->Codes()) AppendDerBlock(e->Der(), true, show);
}

// Writes one entry unless it repeats a shown one. With favourable set, it must also beat at least
// one base or preference duty already shown; when none is shown yet, it passes. A preference that
// merely equals the duties above it is therefore dropped.
void Report::AppendDerBlock(const TVaskDer& e, bool favourable, bool show_countries) {
  for (const TVaskDer* s : shown_)
    if (s == &e || e.IsEqual(*s)) return;
  if (favourable) {
    bool any = false, better = false;
    for (const TVaskDer* s : shown_) {
      // Measures and codes already shown are no yardstick.
      if (s->GetKind() != TVaskDer::kBase && s->GetKind() != TVaskDer::kPreference) continue;
      any = true;
      const int c = e.CompareDuty(*s);
      // Both results count as better; an equal duty gives 0 and does not.
      if (c == -1 || c == 2) better = true;
    }
    if (any && !better) return;
  }
  shown_.push_back(&e);

  const TVaskDer::Kind kind = e.GetKind();
  const TVaskOrig* group = e.Group();
  std::string block;
  const bool measure = kind == TVaskDer::kMeasure || kind == TVaskDer::kCode;
  if (measure) {
    std::vector<std::string> kept;
    // Keeps only the entry's countries that the report is about, so a wide measure does not list
    // countries outside the selection.
    for (const std::string& c : e.GetCountries())
      if (std::find(codes_.begin(), codes_.end(), c) != codes_.end()) kept.push_back(c);
    const char first = e.GetText().empty() ? 0 : e.GetText()[0];
    std::string name;
    if (first == 'K')
      name = "CONTINGENTE ARANCELARIO";
    else if (first == 'P')
      name = ANSI("LÍMITE MÁXIMO ARANCELARIO");
    else if (first == 'S')
      name = ANSI("SUSPENSIÓN TEMPORAL");
    block += "<b>" + name + ":</b>";
    // Marks a measure of origin 4 that is listed under another group.
    if (e.OriginIndex() == 4 && group && group->Index() != 4)
      block += ANSI(" (Esta medida es aplicable para terceros países)");
    block += "<p><dl>";
    if (show_countries && !kept.empty()) {
      block += "<dd><i>(";
      const std::vector<std::string> names = GetCountryNames(kept);
      if (!names.empty()) block += ANSI("Países: ") + EscapedNames(names);
      block += ")</i><p>";
    }
  }
  std::string exceptions;
  // Exceptions are listed only in a whole-group report. A country is left out when it has no entry
  // of its own or when its duty equals this one; a name that cannot be looked up again stays in
  // the list.
  if (kind == TVaskDer::kBase && !country_ && codes_.empty() && group) {
    std::vector<std::string> names;
    for (const std::string& name : GetGroupCountryNames(*group)) {
      TDBPais country;
      country.ShowErrors = false;
      if (country.FindName(name.c_str())) {
        const TVaskDerFull* own = FindEntryForPais(*group, &country);
        if (!own || own->Der().CompareDuty(e) == 0) continue;
      }
      names.push_back(HtmlEscape(name));
    }
    if (!names.empty()) {
      exceptions = "<dd>(<i>Excepto para ";
      // Joins as running text: three names give "A, B y C", two give "A y B".
      for (std::size_t i = 0; i < names.size(); ++i)
        exceptions += (i == 0 ? "" : i + 1 == names.size() ? " y " : ", ") + names[i];
      exceptions += "</i>)</dd><p>";
    }
  }
  block += "<dd>" + e.Main().Text() + "</dd>";
  for (int b = 0; b < 2; ++b)
    if (const auto& list = e.GetBound(b).components)
      block += "<dd>" + std::string(e.GetBound(b).name) + " " + list->Text() + "</dd>";
  // Appended before the note is loaded, so the note text follows the duty and its exceptions.
  out_ += "<p><br>" + block + "<p>" + exceptions;
  TNotaDer note;
  if (note.Load(record_, e, false)) out_ += std::string(note.Html()) + "<p>";
  // Closes the list opened under the measure's name, after the note so that the note stays inside
  // it.
  if (measure) out_ += "</dl>";
}

}  // namespace

// The text goes in unescaped because callers pass markup such as anchors; plain text with special
// characters must be escaped beforehand.
std::string InformeSection(const std::string& text) {
  return "<Font Color=\"Maroon\"><hr Size=2><table width=100% align=center cellspacing=0><th "
         "BGCOLOR=\"#EDEDED\" align=center>" +
         text + "</center></th></table></Font><br><p>";
}

// Skips codes shorter than two characters and codes without a record, so the result may be shorter
// than the input and positions need not match.
std::vector<std::string> GetCountryNames(const std::vector<std::string>& codes) {
  std::vector<std::string> names;
  TDBPais country;
  for (const std::string& code : codes)
    if (code.size() > 1 && country.FindSigla(code.c_str())) names.push_back(country.Name());
  return names;
}

std::vector<std::string> GetGroupCountryNames(const TVaskOrig& group) {
  std::vector<std::string> codes;
  for (const TVaskDerFull* e : group.Preferences())
    for (const std::string& c : e->Der().GetCountries()) codes.push_back(c);
  std::vector<std::string> names = GetCountryNames(codes);
  std::sort(names.begin(), names.end());
  // Removes a country found in several preferences; this works only on the sorted list, where
  // equal names are neighbours.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string BuildInforme(const DutyDecoded& record, const TVaskDer& entry,
                         const std::string& country, std::string& title) {
  // Declared before the report, so the mode holds for the whole build.
  const ReportModeScope report_mode;
  Report report(record, entry);
  return report.Build(country, title);
}

}  // namespace velor::tariff
