/*
 * Finds numbered notes by formatting a number, a chapter or both into a 5-byte key and reading the
 * record with exactly that key. The base class of each record decides which table is searched, and
 * its read hook decodes the body, so after a find returns true the text is ready in the same
 * object. A miss goes through MessageFmt and returns false.
 */
#include "tariff/notekinds.h"

#include <string>

#include "codepage/codepage.h"
#include "foundation/vtprintf.h"
#include "tariff/codekey.h"

namespace velor::tariff {

namespace {

constexpr std::size_t kNoteKeyLength = 5;

constexpr auto kNotFound = codepage::Ansi("No se encontró la Nota %d de \"%s\"");
constexpr auto kNotFoundCap = codepage::Ansi("No se encontró la Nota %d de %s del capítulo %d");
constexpr auto kRegComExp = codepage::Ansi("Régimen de Comercio de Exportación");

// An exact read of `key`; a key longer than the table's is never read.
bool ReadNote(TDBNotaN& record, const std::string& key) {
  // Formatting widths are minimums, so large numbers make longer keys: chapter 84 with note 1000
  // gives "841000", 6 bytes, and is a miss.
  if (key.size() > kNoteKeyLength) return false;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKeyStr(key);
  return record.ReadRecord(dblayer::kModeEqual);
}

bool FindByNumber(TDBNotaN& record, int number, const char* kind) {
  if (ReadNote(record, foundation::VtFormat("IZ%03d", {number}))) return true;
  record.MessageFmt(kNotFound.c_str(), {number, kind});
  return false;
}

bool FindByChapter(TDBNotaN& record, int chapter, int number, const char* kind) {
  if (ReadNote(record, foundation::VtFormat("%02d%03d", {chapter, number}))) return true;
  record.MessageFmt(kNotFoundCap.c_str(), {number, kind, chapter});
  return false;
}

}  // namespace

bool TNotaDesc::FindNota(int number) {
  return FindByNumber(*this, number, "Texto");
}
bool TDBNotaIva::FindNota(int number) {
  return FindByNumber(*this, number, "IVA");
}
bool TDBNotaIGIC::FindNota(int number) {
  return FindByNumber(*this, number, "IGIC");
}
bool TDBNotaIESpain::FindNota(int number) {
  return FindByNumber(*this, number, "Impuestos Especiales");
}
bool TDBNotaIECan::FindNota(int number) {
  return FindByNumber(*this, number, "Impuestos Especiales de Canarias");
}

bool TDBNotaApic::FindNotaCap(int chapter, int number) {
  return FindByChapter(*this, chapter, number, "APIC");
}
bool TDBNotaTarifaEsp::FindNotaCap(int chapter, int number) {
  return FindByChapter(*this, chapter, number, "Tarifa Especial");
}
bool TDBNotaDerSpain::FindNotaCap(int chapter, int number) {
  return FindByChapter(*this, chapter, number, "Derechos");
}

bool TDBNotaDerSpain::FindDerNota(int chapter, int number) {
  // 1000 itself still goes by chapter, where its key is too long. 1001 reads "DC001" and 1999
  // reads "DC999"; 2000 would need "DC1000" and is a miss.
  if (number <= 1000) return FindNotaCap(chapter, number);
  if (ReadNote(*this, foundation::VtFormat("DC%03d", {number - 1000}))) return true;
  MessageFmt(kNotFoundCap.c_str(), {number, "Derechos", chapter});
  return false;
}

bool TDBNotaRegComExp::FindNotaCap(int chapter, int number) {
  // Numbers above 1900 name a duty note shared by the chapters: 1901 reads "DC901", whatever
  // `chapter` is.
  if (number <= 1900) return FindByChapter(*this, chapter, number, kRegComExp.c_str());
  TDBNotaDerSpain duty;
  // The miss is reported below with this class's own message, so the inner record stays silent.
  duty.ShowErrors = false;
  if (!ReadNote(duty, foundation::VtFormat("DC%d", {number - 1000}))) {
    MessageFmt(codepage::Ansi("No hay datos de Régimen de Comercio para la Nota %d").c_str(),
               {number});
    return false;
  }
  // `duty` ends with this call, so its decoded text is copied, the closing zero byte included. The
  // length is set by hand because no read of this record, and so no decode, has taken place.
  Buffer().SetData(duty.Text(), duty.TextLength() + 1);
  text_length_ = duty.TextLength();
  return true;
}

bool TDBNotaInfo::FindInfo(int chapter) {
  if (ReadNote(*this, foundation::VtFormat("INF%02d", {chapter}))) return true;
  MessageFmt(
      codepage::Ansi("No se encontró la Nota de Estado de Actualización del capítulo %d").c_str(),
      {chapter});
  return false;
}

bool TDBNotaInfo::FindInfoOfKey(const char* key) {
  // A null key searches as chapter 0, that is "INF00".
  return FindInfo(key ? KeyChapter(key) : 0);
}

void TDBNotaCap::Decode(bool& /*accept*/) {
  // Cleared first, so that a damaged body which raises leaves length 0 beside the emptied buffer.
  text_length_ = 0;
  text_length_ = DecodeRecordBody(*this, 5, NoteBody::kCompressed);
}

bool TDBNotaCap::FindCap(int chapter) {
  if (ReadNote(*this, foundation::VtFormat("NT%02d", {chapter}))) return true;
  MessageFmt(codepage::Ansi("No se encontró la \"Nota de Capítulo\" del capítulo %d").c_str(),
             {chapter});
  return false;
}

bool TDBNotaCap::FindCapOfKey(const char* key) {
  return FindCap(key ? KeyChapter(key) : 0);
}

}  // namespace velor::tariff
