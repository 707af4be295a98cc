/*
 * Keeps the module's open note tables and the base record classes that read them. OpenNoteTables
 * and OpenNotesModuleTable fill the shared pointers, and record constructors take them from there,
 * so opening comes first. Every read of a record runs its OnRead hook, which replaces the raw
 * bytes in the buffer with decoded text and stores the length. The list loaders walk all records
 * under a key prefix this way.
 */
#include "tariff/notetables.h"

#include <cstring>

#include "tariff/options.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

namespace {

// Null until the open functions run, and shared by all records created later.
dblayer::TDB* g_n = nullptr;   // FILE-N
dblayer::TDB* g_e = nullptr;   // FILE-E
dblayer::TDB* g_h = nullptr;   // FILE-H
dblayer::TDB* g_ea = nullptr;  // FILE-EA
dblayer::TDB* g_nc = nullptr;  // CFILE-N
dblayer::TDB* g_nx = nullptr;  // FILE-NX

bool Given(const char* name) {
  return name != nullptr && *name != 0;
}

// Callers pass the text length plus its zero byte, so an empty text still points into the buffer;
// a record without data gives "".
const char* TextOf(const dblayer::TDBVarRecord& record, std::uint32_t length) {
  const std::uint8_t* data = record.Data();
  return data != nullptr && length > 0 ? reinterpret_cast<const char*>(data) : "";
}

}  // namespace

void OpenNoteTables(const char* path, const char* n_name, const char* e_name,
                    const char* canary_n_name, const char* ea_name, const char* h_name) {
  g_n = OpenTariffTable(path, n_name, TariffTable::kFileN);
  g_e = OpenTariffTable(path, e_name, TariffTable::kFileE);
  // FILE-H and FILE-EA are optional: without a name the pointer becomes null, which also drops a
  // table from an earlier call.
  g_h = Given(h_name) ? OpenTariffTable(path, h_name, TariffTable::kFileH) : nullptr;
  g_ea = Given(ea_name) ? OpenTariffTable(path, ea_name, TariffTable::kFileEA) : nullptr;
  // The option is looked at only here, so turning CanaryModule on later has no effect until the
  // tables are opened again.
  g_nc = AppVelorOptions().CanaryModule ? OpenTariffTable(path, canary_n_name, TariffTable::kCFileN)
                                        : nullptr;
}

void OpenNotesModuleTable(const char* path, const char* name) {
  g_nx =
      AppVelorOptions().NotesModule ? OpenTariffTable(path, name, TariffTable::kFileNX) : nullptr;
}

dblayer::TDB* NoteTableE() {
  return g_e;
}
dblayer::TDB* NoteTableH() {
  return g_h;
}
dblayer::TDB* NoteTableEA() {
  return g_ea;
}
dblayer::TDB* CanaryNoteTable() {
  return g_nc;
}
dblayer::TDB* ExplanatoryNoteTable() {
  return g_nx;
}

// Hands `db` back so that a constructor can check the table inside its initialiser list, before
// the base is built.
dblayer::TDB* RequireOpenTable(dblayer::TDB* db, const char* no_init) {
  if (!IsOpenTable(db)) throw foundation::Exception(no_init);
  return db;
}

// Only forgets the pointers; no table is closed here.
void ResetNoteState() {
  g_n = g_e = g_h = g_ea = g_nc = g_nx = nullptr;
}

std::uint32_t DecodePlainBody(dblayer::TDBVarRecord& record, std::uint32_t prefix) {
  return DecodeRecordBody(record, prefix, NoteBody::kPlain);
}

std::uint32_t DecodeRecordBody(dblayer::TDBVarRecord& record, std::uint32_t prefix, NoteBody kind) {
  const std::uint8_t* data = record.Data();
  const std::uint32_t length = data ? record.LastLength() : 0;
  std::string body;
  // Copied out because `data` points into the buffer that is replaced next. A record no longer
  // than its prefix gives an empty body.
  if (prefix < length) body.assign(reinterpret_cast<const char*>(data) + prefix, length - prefix);
  // Emptied before a damaged body can raise, so the record never keeps the
  // stored bytes as its text.
  record.Buffer().SetData("", 1);
  const std::string text = DecodeNoteBody(body, kind);
  // The buffer gets the closing zero byte, but the returned length leaves it out. A text of 10
  // characters stores 11 bytes and returns 10.
  record.Buffer().SetData(text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
  return static_cast<std::uint32_t>(text.size());
}

// ---- TDBNotaN

TDBNotaN::TDBNotaN() {
  // Decode is virtual and is called at read time, so a derived class such as TDBNotaCap gets its
  // own version although the hook is set here.
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TDBNotaN::~TDBNotaN() = default;

void TDBNotaN::Decode(bool& /*accept*/) {
  text_length_ = DecodePlainBody(*this, 5);
}

bool TDBNotaN::FindNota(int /*number*/) {
  return false;
}

bool TDBNotaN::FindNotaCap(int /*chapter*/, int /*number*/) {
  // Base version for classes that have no notes by chapter: nothing is read and no message is
  // shown.
  return false;
}

const char* TDBNotaN::Text() const {
  return TextOf(*this, text_length_ + 1);
}

TDBNotaNSpain::TDBNotaNSpain() {
  SetDB(RequireOpenTable(g_n, "TDBNotaNSpain: dbN no init!"));
}

// ---- TNoteTextRecord, TDBNotaE

TNoteTextRecord::TNoteTextRecord(dblayer::TDB* db, std::int32_t prefix, NoteBody kind)
    : KeyPrefix(prefix), kind_(kind) {
  SetDB(db);
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TNoteTextRecord::~TNoteTextRecord() = default;

void TNoteTextRecord::Decode(bool& /*accept*/) {
  // Zero while decoding, so a body that raises does not leave the length of the previous text.
  text_length_ = 0;
  // KeyPrefix is read at each decode, so callers can change it after construction but must do so
  // before reading. Zero or less keeps the whole record.
  text_length_ =
      DecodeRecordBody(*this, KeyPrefix > 0 ? static_cast<std::uint32_t>(KeyPrefix) : 0, kind_);
}

const char* TNoteTextRecord::Text() const {
  return TextOf(*this, text_length_ + 1);
}

TDBNotaE::TDBNotaE()
    : TNoteTextRecord(RequireOpenTable(g_e, "TDBNotaE: dbE no init!"), 12, NoteBody::kPlain) {}

// ---- list loaders

void LoadSymbolList(foundation::XStringList& list, const char* name) {
  list.Clear();
  const std::string list_name = name ? name : "";
  TDBNotaE record;
  // The symbol is part of the key, so the key must stay in the text.
  record.KeyPrefix = 0;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKeyStr("SY" + list_name);
  const std::size_t from = list_name.size() + 2;
  // The first 12 bytes hold "SY", the list name and the symbol. For a name of 3 letters the symbol
  // starts at byte 5 and has up to 7 bytes; a zero byte ends it sooner, and a name of 10 or more
  // leaves it empty.
  const std::size_t max = list_name.size() < 10 ? 10 - list_name.size() : 0;
  for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
       ok = record.ReadRecord(dblayer::kModeNextPrefix)) {
    const char* text = record.Text();
    const std::size_t length = record.TextLength();
    std::string symbol, value;
    if (from < length)
      symbol.assign(text + from, strnlen(text + from, std::min(max, length - from)));
    // The value is what follows the 12 key bytes; a record without more gives "symbol=".
    if (length > 12) value.assign(text + 12, length - 12);
    list.AddStr(symbol + "=" + value);
  }
}

void LoadNoteList(foundation::XStringList& list, const char* name) {
  list.Clear();
  TDBNotaNSpain record;
  // Finding no note is no error here: the list just stays empty.
  record.ShowErrors = false;
  dblayer::TDB* db = record.DB();
  db->SelectKey(0);
  db->SetKey(name);
  for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
       ok = record.ReadRecord(dblayer::kModeNextPrefix))
    list.AddStr(std::string(record.Text(), record.TextLength()));
}

}  // namespace velor::tariff
