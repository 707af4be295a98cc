/*
 * Builds the note and description texts that the user reads, as HTML or plain strings. The Show
 * functions load a note by code key or duty record and pass a title and the content to a callback,
 * which is not called when the note does not load. For descriptions, GetSymbolNoteMap builds a
 * text map of note numbers and symbol names; GetDescNotesHtml uses it to split a line's notes into
 * general, required and inspection ones, and GetSymbolNotesHtml renders the last two.
 * ShowInformacionAdicional puts that result below the line's code and text.
 */
#include "tariff/docbuilders.h"

#include <memory>

#include "codepage/codepage.h"
#include "foundation/vtprintf.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/doctext.h"
#include "tariff/dutytables.h"
#include "tariff/htmltext.h"
#include "tariff/notacodadd.h"
#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/notataxes.h"
#include "tariff/notekinds.h"
#include "tariff/noterecords.h"
#include "ui/readerrors.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kTitleLimit = 255;

// Cuts by bytes: a title of 300 bytes loses its last 45, and one of 255 or fewer passes unchanged.
std::string Title(std::string text) {
  if (text.size() > kTitleLimit) text.resize(kTitleLimit);
  return text;
}

// Callers pass the result of the note's own load as `loaded`, so loading has finished before
// Html() is called here.
void ShowNote(TNota& note, bool loaded, const std::string& title, const TShowHtmlProc& show) {
  if (loaded) show(Title(title), note.Html());
}

}  // namespace

void ShowNotaCapitulo(const char* key, const TShowHtmlProc& show) {
  TDBNotaCap note;
  if (!note.FindCapOfKey(key)) return;
  int chapter = 0, heading = 0;
  KeyChapterHeading(key, chapter, heading);
  // The chapter goes in without padding, so chapter 5 reads "5" here but "05" in the title of
  // ShowNotaActualizacion.
  show(Title(codepage::Ansi("Capítulo ").c_str() + std::to_string(chapter)),
       std::string(note.Text(), note.TextLength()));
}

void ShowNotaActualizacion(const char* key, const TShowHtmlProc& show) {
  TDBNotaInfo note;
  if (!note.FindInfoOfKey(key)) return;
  char number[16];
  std::snprintf(number, sizeof number, "%02d", KeyChapter(key));
  show(Title(codepage::Ansi("Actualización Capítulo ").c_str() + std::string(number)),
       std::string(note.Text(), note.TextLength()));
}

void ShowNotaRegComImportacion(const DutyDecoded& record, int group, const TShowHtmlProc& show) {
  TNotaRegCom note;
  ShowNote(note, note.Load(record, group),
           codepage::Ansi("Nota de Régimen de Comercio Importación").c_str(), show);
}

void ShowNotaRegComExportacion(const DutyDecoded& record, const TShowHtmlProc& show) {
  TDBNotaRegComExp note;
  const int chapter = KeyChapter(record.Fields.CodeKey);
  std::string html;
  // Kept apart from `html` so that a note found with an empty text still counts as found.
  bool found = false;
  const std::int32_t count = record.NotasRegComExp.Count();
  for (std::int32_t k = 0; k < count; ++k) {
    if (!note.FindNotaCap(chapter, record.NotasRegComExp.Get(k))) continue;
    found = true;
    html.append(note.Text(), note.TextLength());
    // The separator follows the position in the list: of three numbers, the first and second get
    // one after their text, the third does not.
    if (k + 1 < count) html += "<p>";
  }
  if (found) show(Title(codepage::Ansi("Nota de Régimen de Comercio Exportación").c_str()), html);
}

void ShowNotaAIEM(const DutyDecoded& record, int group, const TShowHtmlProc& show) {
  TDBNotaTarifaEsp note;
  // A note is looked up by two values: the chapter taken from the record's code key and the note
  // number held by the group.
  if (!note.FindNotaCap(KeyChapter(record.Fields.CodeKey), record.Group(group).AiemNote)) return;
  show(Title("Nota de AIEM"), std::string(note.Text(), note.TextLength()));
}

void ShowNotaAPIC(const DutyDecoded& record, const TShowHtmlProc& show) {
  TDBNotaApic note;
  if (!note.FindNotaCap(KeyChapter(record.Fields.CodeKey), record.Fields.ApicNote)) return;
  show(Title("Nota de APIC"), std::string(note.Text(), note.TextLength()));
}

void ShowNotaIva(const DutyDecoded& record, const TShowHtmlProc& show) {
  TNotaIva note;
  ShowNote(note, note.Load(record), std::string("Nota de ") + (IsCanaryMode() ? "IGIC" : "IVA"),
           show);
}

void ShowNotaImpuestosEspeciales(const DutyDecoded& record, const TShowHtmlProc& show) {
  TNotaIE note;
  ShowNote(note, note.Load(record), "Nota de Impuestos Especiales", show);
}

void ShowNotaFranquicias(const DutyDecoded& record, const TShowHtmlProc& show) {
  TNotaFranquicia note;
  ShowNote(note, note.Load(record),
           codepage::Ansi("Franquicias de Productos Farmacéuticos").c_str(), show);
}

void ShowNotaAntiDumping(const DutyDecoded& record, const TVaskDer& entry,
                         const TShowHtmlProc& show) {
  TNotaDump note;
  ShowNote(note, note.LoadForEntry(record, entry), "Derechos AntiDumping", show);
}

void ShowNotaCodigosAdicionales(const DutyDecoded& record, const TVaskDer& entry,
                                const TShowHtmlProc& show) {
  TNotaCodExt note;
  ShowNote(note, note.LoadForEntry(record, entry), codepage::Ansi("Códigos Adicionales").c_str(),
           show);
}

void ShowSeleccionCodAdd(const DutyDecoded& record, const TVaskDer& entry,
                         const TShowNotaProc& show) {
  // The note lives only until this function returns, so the callback must not keep a pointer or
  // reference to it.
  const auto note = std::make_unique<TNotaCodAdd>();
  if (note->Load(record, entry))
    show(Title(codepage::Ansi("Códigos Adicionales").c_str()), *note, "");
}

void ShowNotaDerechos(const DutyDecoded& record, const TVaskDer& entry, const TShowNotaProc& show) {
  const auto note = std::make_unique<TNotaDer>();
  if (!note->Load(record, entry, false)) return;
  const bool duty_notes = entry.HasNotasDerechos();
  std::string header;
  // The header is for reduction notes only: an entry with origin index 4 in group 2 gets it, the
  // same origin in group 4 does not. Group() may be null, so it is tested before Index() is
  // called.
  if (!duty_notes && entry.OriginIndex() == 4 && entry.Group() && entry.Group()->Index() != 4)
    header = codepage::Ansi("Esta medida es aplicable para terceros países").c_str();
  show(Title(duty_notes ? "Nota de Derechos"
                        : codepage::Ansi("Nota de Reducción Arancelaria").c_str()),
       *note, header);
}

std::string GetDerText(const TVaskDer* entry) {
  if (!entry) return {};
  std::string text = entry->Main().Text();
  // Each of the two bounds that has components adds its own line, made of the bound's name and its
  // text; a bound without them adds nothing.
  for (int b = 0; b < 2; ++b)
    if (const auto& list = entry->GetBound(b).components)
      text += "\r\n" + std::string(entry->GetBound(b).name) + " " + list->Text();
  return text;
}

std::string GetAiemText(const DutyDecoded& record) {
  std::string text = record.Group(0).Aiem;
  // A bare number is taken as a percentage: "5" becomes "5%", while "5%", "5 Eur." and a text that
  // does not end in a digit stay as they are. The empty test must come first, since back() needs
  // at least one character.
  if (!text.empty() && text.find("Eur.") == std::string::npos &&
      text.find('%') == std::string::npos && text.back() >= '0' && text.back() <= '9')
    text += "%";
  return text;
}

bool LoadHtmlDoc(std::string& target, const std::vector<std::string>& keys, bool strip_intro) {
  target = "<FONT face=\"verdana,Arial\" size=\"-1\">";
  for (const std::string& key : keys) {
    const bool index = key == "INDICE";
    const bool intro = strip_intro && key == "INTRO1";
    if (!index && !intro) {
      // On failure `target` keeps what was appended so far, with the FONT tag still open, so a
      // caller should use it only when the result is true.
      if (!AppendNotaE(target, key)) return false;
      continue;
    }
    // The index and the stripped introduction are built apart so that their rewriting touches only
    // their own text, not the notes already in `target`.
    std::string scratch;
    if (!AppendNotaE(scratch, key)) return false;
    target += index ? LinkChapterRefs(scratch) : StripHiddenParts(scratch);
  }
  target += "</font>";
  return true;
}

// ---- descriptions

namespace {

// This is a plain substring search, so the caller must include the delimiters in `item`: "|1:"
// does not match inside "|11:AB|", but a bare "1:" would.
bool MapHolds(const std::string& map, const std::string& item) {
  return map.find(item) != std::string::npos;
}

std::string SymbolText(const std::string& name) {
  const foundation::XStringList* list = GetSymbolList(SymbolList::kOBS);
  for (std::int32_t i = 0; list && i < list->Count(); ++i) {
    const std::string line = list->GetStr(i) ? list->GetStr(i) : "";
    // Lines have the form name=text. Requiring "=" right after the name stops "AB" from matching
    // "ABC=..."; the size test comes first so that name.size() is a valid index into the line. A
    // null list or an unknown name gives an empty text.
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
        line[name.size()] == '=')
      return line.substr(name.size() + 1);
  }
  return {};
}

std::string GetSymbolNotesHtml(const TCustomDesc& desc, const std::vector<int>& numbers,
                               const foundation::XStringList& names, const char* heading,
                               const std::string& map) {
  // `numbers` only decides whether there is a section at all; the loops below choose the notes
  // from the map.
  if (numbers.empty()) return {};
  std::string out;
  if (heading) out += std::string("<p><hr><p><b>") + heading + "</b><p>";
  out += "<ul>";
  TNotaDesc note;
  for (std::int32_t s = 0; s < names.Count(); ++s) {
    const std::string name = names.GetStr(s) ? names.GetStr(s) : "";
    bool any = false;
    for (std::int32_t k = 0; k < desc.Notas().Count(); ++k) {
      const int n = desc.Notas().Get(k);
      // The name is part of the search, so a note mapped to two symbols is listed under both of
      // them.
      if (!MapHolds(map, "|" + std::to_string(n) + ":" + name + "|") || !note.FindNota(n)) continue;
      // The symbol's item is opened at its first note found and closed below only if it was
      // opened, so a symbol without notes leaves no empty entry.
      if (!any)
        out += "<li><b>" + HtmlEscape(name) + "</b>: " + HtmlEscape(SymbolText(name)) + "<p><ul>";
      any = true;
      out += "<li>" + std::string(note.Text(), note.TextLength()) + "<p></li>";
    }
    if (any) out += "</ul></li>";
  }
  out += "</ul>";
  return out;
}

}  // namespace

std::string GetSymbolNoteMap(const char* prefix, const foundation::XStringList& names) {
  std::string map;
  TDBNotaE record;
  // A symbol need not have a record under this prefix; the loop skips it, so a miss should not
  // show an error.
  record.ShowErrors = false;
  for (std::int32_t s = 0; s < names.Count(); ++s) {
    const std::string name = names.GetStr(s) ? names.GetStr(s) : "";
    const std::size_t keep = name.size() < 12 ? 12 - name.size() : 0;
    std::string key = std::string(prefix) + name.substr(0, keep);
    // The key has a fixed width of 12 bytes, filled with zero bytes: prefix "OBSNT" and name "AB"
    // make 7 characters and 5 zeros.
    key.resize(12, '\0');
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    db->SetKeyBytes(key.data(), static_cast<int>(key.size()));
    if (!record.ReadRecord(dblayer::kModeEqual)) continue;
    map += SymbolNoteMapPart(std::string_view(record.Text(), record.TextLength()), name);
  }
  return CollapseMapBars(map);
}

std::string GetDescNotesHtml(const TCustomDesc& desc) {
  foundation::XStringList names;
  desc.GetSymbolNames(names);
  const std::string inspections = GetSymbolNoteMap("OBSNT", names);
  const std::string required = GetSymbolNoteMap("OBSRQ", names);
  std::vector<int> inspection_list, required_list, general;
  for (std::int32_t k = 0; k < desc.Notas().Count(); ++k) {
    const int n = desc.Notas().Get(k);
    const std::string item = "|" + std::to_string(n) + ":";
    // The item ends at the colon, so a note matches under whatever symbol name it was mapped. A
    // note in both maps goes into both lists; only one found in neither is general.
    const bool nt = MapHolds(inspections, item), rq = MapHolds(required, item);
    if (nt) inspection_list.push_back(n);
    if (rq) required_list.push_back(n);
    if (!nt && !rq) general.push_back(n);
  }
  std::string out;
  if (!general.empty()) {
    out += "<p><hr><b>Notas Generales</b><p><ul>";
    TNotaDesc note;
    for (int n : general)
      if (note.FindNota(n))
        out += "<li>" + std::string(note.Text(), note.TextLength()) + "<p></li>";
    out += "</ul>";
  }
  // Required notes come without a heading, before the inspections.
  out += GetSymbolNotesHtml(desc, required_list, names, nullptr, required);
  out += GetSymbolNotesHtml(desc, inspection_list, names, "Inspecciones", inspections);
  return out;
}

void ShowInformacionAdicional(const char* key, const TShowHtmlProc& show) {
  TDescDB desc;
  desc.ShowErrors = false;  // the read-error warning is the notice
  desc.SetNotasSorted(false);
  if (!desc.ReadCode(key)) {
    navi::ShowTextsReadError(key);
    return;
  }
  // A code with an extra line shows that line first and its own below it;
  // an extra line that cannot be read leaves the code's own line alone.
  TDescDB extra;
  extra.ShowErrors = false;
  bool has_extra = false;
  // An extra line is looked for only from a marked key that is not itself an extra line's key, so
  // an extra line does not search for its own.
  if (IsMarkedCodeKey(desc.Key()) && !IsExtraLineKey(desc.Key())) {
    TCodeKey extra_key;
    MakeExtraLineKey(desc.Key(), extra_key);
    has_extra = extra.ReadCode(extra_key);
  }
  const TDescDB& first = has_extra ? extra : desc;
  std::string html = codepage::Ansi("<B>Código: </B>").c_str();
  html += first.Line().code;
  html += "<p><B>Texto:</B><ul>" + HtmlEscape(first.DisplayText()) + "</ul><p>";
  if (has_extra) html += "<ul><ul><li>" + HtmlEscape(desc.DisplayText()) + "</li></ul></ul><p>";
  // Notes are taken from the code's own line even when the extra line is the one shown first.
  html += GetDescNotesHtml(desc);
  show(Title(codepage::Ansi("Información Adicional").c_str()), html);
}

std::string GetNotaExplicativaHtml(const char* key, std::string& title) {
  TDescDB desc;
  desc.ShowErrors = false;
  if (!desc.ReadCode(key)) {
    navi::ShowTextsReadError(key);
    return {};
  }
  int chapter = 0, heading = 0;
  KeyChapterHeading(key, chapter, heading);
  char number[16];
  std::string label;
  TCodeKey note_key = {};
  if (CodeKeyLength(key) == 2) {
    label = codepage::Ansi("Capítulo").c_str();
    std::snprintf(number, sizeof number, "%02d", chapter);
    // This copies the full size of a TCodeKey, so `key` must point to a complete key buffer, not
    // just to a short string.
    std::copy(key, key + sizeof note_key, note_key);
  } else {
    MakeCodeKey(chapter, heading, note_key);
    // Below chapter level the note belongs to the heading, so `desc` is read again and the text
    // shown is the heading's, not that of the code asked for. Chapter 4, heading 7 is then
    // labelled "04.07".
    if (!desc.ReadCode(note_key)) {
      navi::ShowTextsReadError(note_key);
      return {};
    }
    label = "Partida";
    std::snprintf(number, sizeof number, "%02d.%02d", chapter, heading);
  }
  std::string out = "<center>" + label + "<b> " + number + "</b><p>" +
                    HtmlEscape(desc.DisplayText()) + "</center><HR><p>";
  TDBNotaNX_Lzw note;
  // `title` is set only when a note is found. Without one the caller's title is untouched and the
  // result holds just the label and the description; an empty result means that a line could not
  // be read.
  if (note.FindCode(note_key)) {
    out.append(note.Text(), note.TextLength());
    title = "Nota Explicativa";
  }
  return out;
}

}  // namespace velor::tariff
