#include "tariff/noterecords.h"

#include <cstring>
#include <string>
#include <vector>

#include "brix32.h"
#include "codepage/codepage.h"
#include "foundation/vtprintf.h"
#include "tariff/codekey.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

namespace {

dblayer::TDB* Bound(dblayer::TDB* db, const char* no_init) {
  if (!IsOpenTable(db)) throw foundation::Exception(no_init);
  return db;
}

// Column `column` of row `row` of a field buffer (columns "|", rows CR).
std::string Column(const char* text, int row, int column) {
  const char* start = nullptr;
  int length = 0;
  if (rsbufget(text, row, column, '|', '\r', &start, &length) != 0 || start == nullptr) return {};
  return std::string(start, static_cast<std::size_t>(length));
}

}  // namespace

// ---- TDBNotaNCan

TDBNotaNCan::TDBNotaNCan() {
  SetDB(Bound(CanaryNoteTable(), "TDBNotaNCan: dbNc no init!"));
}

// ---- TNoteTextRecord

TNoteTextRecord::TNoteTextRecord(dblayer::TDB* db, std::int32_t prefix, NoteBody kind)
    : KeyPrefix(prefix), kind_(kind) {
  SetDB(db);
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TNoteTextRecord::~TNoteTextRecord() = default;

void TNoteTextRecord::Decode(bool& /*accept*/) {
  text_length_ = 0;
  text_length_ =
      DecodeRecordBody(*this, KeyPrefix > 0 ? static_cast<std::uint32_t>(KeyPrefix) : 0, kind_);
}

const char* TNoteTextRecord::Text() const {
  const std::uint8_t* data = Data();
  return data != nullptr ? reinterpret_cast<const char*>(data) : "";
}

TDBNotaE_Lzw::TDBNotaE_Lzw()
    : TNoteTextRecord(Bound(NoteTableE(), "dbE no init!"), 12, NoteBody::kCompressed) {}

TDBNotaH::TDBNotaH()
    : TNoteTextRecord(Bound(NoteTableH(), "TDBNotaH: dbH no init!"), 16, NoteBody::kPlain) {}

TDBNotaNX_Lzw::TDBNotaNX_Lzw()
    : TNoteTextRecord(Bound(ExplanatoryNoteTable(), "dbNx no init!"), 5, NoteBody::kCompressed) {}

bool TDBNotaNX_Lzw::FindCode(const char* key) {
  int chapter = 0, heading = 0;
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
  SetDB(Bound(NoteTableEA(), "TDBNotaEA: dbEA no init!"));
  SetBuffer(record_, static_cast<std::uint16_t>(sizeof record_));
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TElemAgr::~TElemAgr() = default;

void TElemAgr::Decode(bool& accept) {
  accept = DecodeElemAgr(record_, LastLength() < sizeof record_ ? LastLength() : sizeof record_,
                         fields_);
}

bool TElemAgr::Find(const char* code, const char* sub_code, const char* /*text*/) {
  if (code == nullptr || *code == 0 || sub_code == nullptr || *sub_code == 0) return false;
  std::string key(code, strnlen(code, 4));
  key.resize(4, ' ');
  std::string sub(sub_code, strnlen(sub_code, 2));
  sub.resize(2, ' ');
  dblayer::TDB* db = DB();
  db->SelectKey(0);
  db->SetKeyStr(key + sub);
  return ReadRecord(dblayer::kModeEqual);
}

// ---- loaders

bool AppendNotaE(std::string& out, std::string_view key) {
  TDBNotaE record;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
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
    record.KeyPrefix = 6;
    record.ShowErrors = false;
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    db->SetKeyFmt("NIEX%c|%d|", {digit, number});
    for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
         ok = record.ReadRecord(dblayer::kModeNextPrefix))
      names.push_back(Column(record.Text(), 0, 1));
  }
  TDBNotaE record;
  record.KeyPrefix = 4;
  record.ShowErrors = false;
  for (const std::string& name : names) {
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    db->SetKeyFmt("IE%c|%s|", {digit, name});
    if (!record.ReadRecord(dblayer::kModePrefix)) continue;
    static constexpr int kOrder[] = {1, 2, 3, 4, 0, 5, 6, 7};
    for (std::size_t i = 0; i < std::size(kOrder); ++i) {
      if (i > 0) out += '\t';
      out += Column(record.Text(), 0, kOrder[i]);
    }
    out += ';';
  }
  return !out.empty();
}

}  // namespace velor::tariff
