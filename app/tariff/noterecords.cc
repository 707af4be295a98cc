/*
 * Binds each note record class to its open table, its key prefix length and its body kind, and
 * adds the finders and loaders built on them. The constructors raise when their table is not open,
 * so tables must be opened before a record is created. The loaders treat a decoded text as a field
 * buffer and pick columns out of it with FieldColumn.
 */
#include "tariff/noterecords.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "brix32.h"
#include "codepage/codepage.h"
#include "foundation/vtprintf.h"
#include "tariff/codekey.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

// ---- TDBNotaNCan

TDBNotaNCan::TDBNotaNCan() {
  SetDB(RequireOpenTable(CanaryNoteTable(), "TDBNotaNCan: dbNc no init!"));
}

// ---- keyed texts

TDBNotaE_Lzw::TDBNotaE_Lzw()
    : TNoteTextRecord(RequireOpenTable(NoteTableE(), "dbE no init!"), 12, NoteBody::kCompressed) {}

TDBNotaH::TDBNotaH()
    : TNoteTextRecord(RequireOpenTable(NoteTableH(), "TDBNotaH: dbH no init!"), 16,
                      NoteBody::kPlain) {}

TDBNotaNX_Lzw::TDBNotaNX_Lzw()
    : TNoteTextRecord(RequireOpenTable(ExplanatoryNoteTable(), "dbNx no init!"), 5,
                      NoteBody::kCompressed) {}

bool TDBNotaNX_Lzw::FindCode(const char* key) {
  int chapter = 0, heading = 0;
  // A null key leaves both numbers 0: the read looks for "X0000" and the message names an empty
  // code.
  if (key != nullptr) KeyChapterHeading(key, chapter, heading);
  dblayer::TDB* db = DB();
  db->SelectKey(0);
  db->SetKeyFmt("X%02d%02d", {chapter, heading});
  if (ReadRecord(dblayer::kModeEqual)) return true;
  const std::string digits = key != nullptr ? CodeKeyToStr(key) : std::string();
  MessageFmt(codepage::Ansi("No se encontró la Nota Explicativa para el código  \"%s\"").c_str(),
             {digits});
  return false;
}

// ---- TElemAgr

TElemAgr::TElemAgr() {
  SetDB(RequireOpenTable(NoteTableEA(), "TDBNotaEA: dbEA no init!"));
  SetBuffer(record_, static_cast<std::uint16_t>(sizeof record_));
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TElemAgr::~TElemAgr() = default;

void TElemAgr::Decode(bool& accept) {
  // The length is capped at the buffer size, so the decode never runs past `record_`. Its result
  // becomes `accept`, which is how a malformed record makes the read fail.
  accept = DecodeElemAgr(record_, LastLength() < sizeof record_ ? LastLength() : sizeof record_,
                         fields_);
}

bool TElemAgr::Find(const char* code, const char* sub_code, const char* /*text*/) {
  if (code == nullptr || *code == 0 || sub_code == nullptr || *sub_code == 0) return false;
  dblayer::TDB* db = DB();
  db->SelectKey(0);
  db->SetKeyFmt("%4S%-2S", {code, sub_code});
  return ReadRecord(dblayer::kModeEqual);
}

// ---- loaders

std::string FieldColumn(const char* text, int row, int column) {
  const char* start = nullptr;
  int length = 0;
  if (rsbufget(text, row, column, '|', '\r', &start, &length) != 0 || start == nullptr) return {};
  return std::string(start, static_cast<std::size_t>(length));
}

bool AppendNotaE(std::string& out, std::string_view key) {
  TDBNotaE record;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  // The key goes in with its length, so it may hold zero bytes. On a miss `out` stays as it was.
  db->SetKeyBytes(key.data(), static_cast<int>(key.size()));
  if (!record.ReadRecord(dblayer::kModeEqual)) return false;
  out.append(record.Text(), record.TextLength());
  return true;
}

bool LoadIEData(std::string& out, int number, int kind) {
  const char digit = static_cast<char>('0' + kind);
  std::vector<std::string> names;
  {
    TDBNotaE record;
    // Drops "NIEX", the kind digit and "|", 6 bytes, so column 0 is the number and column 1 the
    // name.
    record.KeyPrefix = 6;
    record.ShowErrors = false;
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    // The closing "|" keeps number 1 from matching the records of 12.
    db->SetKeyFmt("NIEX%c|%d|", {digit, number});
    for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
         ok = record.ReadRecord(dblayer::kModeNextPrefix))
      names.push_back(FieldColumn(record.Text(), 0, 1));
  }
  TDBNotaE record;
  record.KeyPrefix = 4;
  record.ShowErrors = false;
  // The names were gathered first because both passes set their keys on the same FILE-E table; a
  // lookup inside the walk would replace the key it runs on.
  for (const std::string& name : names) {
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    db->SetKeyFmt("IE%c|%s|", {digit, name});
    if (!record.ReadRecord(dblayer::kModePrefix)) continue;
    // Column 0, the name the record was found by, goes out fifth. A missing column still gets its
    // tab, so positions hold.
    static constexpr int kOrder[] = {1, 2, 3, 4, 0, 5, 6, 7};
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
      if (i > 0) out += '\t';
      out += FieldColumn(record.Text(), 0, kOrder[i]);
    }
    out += ';';
  }
  // Tests the whole string, so text that was in `out` before the call also gives true.
  return !out.empty();
}

}  // namespace velor::tariff
