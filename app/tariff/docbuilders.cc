#include "tariff/docbuilders.h"

#include <memory>

#include "codepage/codepage.h"
#include "foundation/vtprintf.h"
#include "tariff/codekey.h"
#include "tariff/doctext.h"
#include "tariff/dutytables.h"
#include "tariff/notacodadd.h"
#include "tariff/notacodext.h"
#include "tariff/notader.h"
#include "tariff/notadump.h"
#include "tariff/notafranquicia.h"
#include "tariff/notataxes.h"
#include "tariff/notekinds.h"
#include "tariff/noterecords.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kTitleLimit = 255;

std::string Title(std::string text) {
  if (text.size() > kTitleLimit) text.resize(kTitleLimit);
  return text;
}

void ShowNote(TNota& note, bool loaded, const std::string& title, const TShowHtmlProc& show) {
  if (loaded) show(Title(title), note.Html());
}

}  // namespace

void ShowNotaCapitulo(const char* key, const TShowHtmlProc& show) {
  TDBNotaCap note;
  if (!note.FindCapOfKey(key)) return;
  int chapter = 0, heading = 0;
  KeyChapterHeading(key, chapter, heading);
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
  ShowNote(note, note.Load(record, group), codepage::Ansi("Nota de Régimen de Comercio Importación").c_str(),
           show);
}

void ShowNotaRegComExportacion(const DutyDecoded& record, const TShowHtmlProc& show) {
  TDBNotaRegComExp note;
  const int chapter = KeyChapter(record.Fields.CodeKey);
  std::string html;
  bool found = false;
  const std::int32_t count = record.NotasRegComExp.Count();
  for (std::int32_t k = 0; k < count; ++k) {
    if (!note.FindNotaCap(chapter, record.NotasRegComExp.Get(k))) continue;
    found = true;
    html.append(note.Text(), note.TextLength());
    if (k + 1 < count) html += "<p>";
  }
  if (found) show(Title(codepage::Ansi("Nota de Régimen de Comercio Exportación").c_str()), html);
}

void ShowNotaAIEM(const DutyDecoded& record, int group, const TShowHtmlProc& show) {
  TDBNotaTarifaEsp note;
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
  ShowNote(note, note.Load(record), codepage::Ansi("Franquicias de Productos Farmacéuticos").c_str(),
           show);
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
  const auto note = std::make_unique<TNotaCodAdd>();
  if (note->Load(record, entry)) show(Title(codepage::Ansi("Códigos Adicionales").c_str()), *note, "");
}

void ShowNotaDerechos(const DutyDecoded& record, const TVaskDer& entry,
                      const TShowNotaProc& show) {
  const auto note = std::make_unique<TNotaDer>();
  if (!note->Load(record, entry, false)) return;
  const bool duty_notes = entry.HasNotasDerechos();
  std::string header;
  if (!duty_notes && entry.OriginIndex() == 4 && entry.Group() && entry.Group()->Index() != 4)
    header = codepage::Ansi("Esta medida es aplicable para terceros países").c_str();
  show(Title(duty_notes ? "Nota de Derechos"
                        : codepage::Ansi("Nota de Reducción Arancelaria").c_str()),
       *note, header);
}

std::string GetDerText(const TVaskDer* entry) {
  if (!entry) return {};
  std::string text = entry->Main().Text();
  for (int b = 0; b < 2; ++b)
    if (const auto& list = entry->GetBound(b).components)
      text += "\r\n" + entry->GetBound(b).name + " " + list->Text();
  return text;
}

std::string GetAiemText(const DutyDecoded& record) {
  std::string text = record.Group(0).Aiem;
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
      if (!AppendNotaE(target, key)) return false;
      continue;
    }
    std::string scratch;
    if (!AppendNotaE(scratch, key)) return false;
    target += index ? LinkChapterRefs(scratch) : StripHiddenParts(scratch);
  }
  target += "</font>";
  return true;
}

}  // namespace velor::tariff
