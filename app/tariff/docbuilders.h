// The note documents a user opens from the main, texts and duties windows:
// each builder finds its note, builds its HTML (or loads the TNota that
// renders it) and calls its callback at most once, never when nothing is
// found (the note record's own not-found message is then the only notice).
// Builders own what they pass: a TNota lives until the callback returns or
// throws, so a show-note callback must show it modally. Titles are cut to
// 255 characters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/nota.h"

namespace velor::tariff {

// The window title and the HTML text.
using TShowHtmlProc = std::function<void(const std::string& title, const std::string& html)>;
// The window title, the note and a heading (may be empty).
using TShowNotaProc =
    std::function<void(const std::string& title, TNota& note, const std::string& header)>;

void ShowNotaCapitulo(const char* key, const TShowHtmlProc& show);
void ShowNotaActualizacion(const char* key, const TShowHtmlProc& show);
void ShowNotaRegComImportacion(const DutyDecoded& record, int group, const TShowHtmlProc& show);
void ShowNotaRegComExportacion(const DutyDecoded& record, const TShowHtmlProc& show);
// Group `group`'s AIEM note (the duties window passes 0).
void ShowNotaAIEM(const DutyDecoded& record, int group, const TShowHtmlProc& show);
void ShowNotaAPIC(const DutyDecoded& record, const TShowHtmlProc& show);
void ShowNotaIva(const DutyDecoded& record, const TShowHtmlProc& show);
void ShowNotaImpuestosEspeciales(const DutyDecoded& record, const TShowHtmlProc& show);
void ShowNotaFranquicias(const DutyDecoded& record, const TShowHtmlProc& show);
void ShowNotaAntiDumping(const DutyDecoded& record, const TVaskDer& entry,
                         const TShowHtmlProc& show);
void ShowNotaCodigosAdicionales(const DutyDecoded& record, const TVaskDer& entry,
                                const TShowHtmlProc& show);
void ShowSeleccionCodAdd(const DutyDecoded& record, const TVaskDer& entry,
                         const TShowNotaProc& show);
void ShowNotaDerechos(const DutyDecoded& record, const TVaskDer& entry, const TShowNotaProc& show);

// The entry's duty: its main components, then "\r\n" + short name + " " +
// text for each agricultural list. Empty for nil.
std::string GetDerText(const TVaskDer* entry);
// Group 0's AIEM text, with "%" appended when it is not empty, holds
// neither "Eur." nor "%" and ends in a digit.
std::string GetAiemText(const DutyDecoded& record);

// `target` := the font opener, the FILE-E records of `keys` in order
// ("INDICE" with its chapter references linked, "INTRO1" without its hidden
// parts when `strip_intro`), "</font>". Stops at the first missing record
// with false, keeping what was appended.
bool LoadHtmlDoc(std::string& target, const std::vector<std::string>& keys, bool strip_intro);

}  // namespace velor::tariff

namespace velor::tariff {

class TCustomDesc;

// "Información Adicional" of the code line of `key`: the line's text (the
// extra line's first, the code's own indented below it) and its notes. A
// line that cannot be read is warned of (ShowTextsReadError), no callback.
void ShowInformacionAdicional(const char* key, const TShowHtmlProc& show);
// The description notes of `desc`: general notes, then those of the OBSRQ
// symbol map, then those of the OBSNT map under "Inspecciones".
std::string GetDescNotesHtml(const TCustomDesc& desc);
// The map of the notes of each symbol: "|n:name|" for every note number n
// listed by FILE-E's record `prefix` + name (the name cut to 12 minus its
// length).
std::string GetSymbolNoteMap(const char* prefix, const foundation::XStringList& names);
// The explanatory note of the chapter or heading of `key` under its
// heading; `title` := "Nota Explicativa" only when the note was found. A
// line that cannot be read is warned of and gives an empty result.
std::string GetNotaExplicativaHtml(const char* key, std::string& title);

}  // namespace velor::tariff
