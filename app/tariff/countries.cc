/*
 * Reads single countries from FILE-P and builds lists of them. A find selects a key, sets the
 * search text and reads; the OnRead handler then converts the texts and stores the record's
 * position as its ID. The list classes drive one TDBPais over a key range and add it after each
 * successful read. All records work on the one table from CountryTable, which must be open before
 * a TDBPais is made, so the selected key and position are shared and each lookup selects its key
 * anew.
 */
#include "tariff/countries.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "codepage/codepage.h"
#include "foundation/routines.h"
#include "foundation/vtprintf.h"
#include "tariff/database.h"
#include "tariff/origins.h"
#include "tariff/tables.h"
#include "tariff/tablespec.h"
#include "ui/platform.h"

namespace velor::tariff {

namespace {

// FILE-P's keys, in table order.
enum : int { kKeyOrig = 0, kKeySigla = 1, kKeyCode = 2, kKeyName = 3 };

constexpr auto kNotFound = codepage::Ansi("País '%s' no encontrado");

// A search key's text cut at the key's length.
std::string KeyText(int key, const std::string& text) {
  return text.substr(0, static_cast<std::size_t>(TableKeyLength(TariffTable::kFileP, key)));
}

}  // namespace

TDBPais::TDBPais() {
  dblayer::TDB* db = CountryTable();
  if (!IsOpenTable(db)) throw foundation::Exception("TDBPais: dbP no init!");
  SetDB(db);
  SetBuffer(record_, kCountryRecordSize);
  ListClass = foundation::ClassRefOf<TDBPaisList, dblayer::TDBRecordList>();
  // The handler captures this object, so Assign copies only the bytes and the ID, and a clone
  // keeps the handler its own constructor installed.
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
}

TDBPais::~TDBPais() = default;

void TDBPais::Decode(bool& /*accept*/) {
  // Converts in place, so it must run once per read: a second run would treat ANSI bytes as OEM.
  ConvertCountryTexts(record_);
  id_ = static_cast<dblayer::RecordID>(OpenDB().CurrentPosition());
}

// Replaces the full decoding, so the texts in record_ stay OEM after a read and only the ID is
// meant to be used.
void TDBPais::KeepPositionOnly() {
  OnRead = [this](dblayer::TAbstractRecord&, bool&) {
    id_ = static_cast<dblayer::RecordID>(OpenDB().CurrentPosition());
  };
}

void TDBPais::Assign(const foundation::TPersistent& source) {
  if (const auto* other = dynamic_cast<const TDBPais*>(&source)) {
    std::memcpy(record_, other->record_, sizeof record_);
    id_ = other->id_;
    return;
  }
  TDBFixRecord::Assign(source);
}

std::unique_ptr<TDBPais> TDBPais::Clone() const {
  auto copy = std::make_unique<TDBPais>();
  copy->Assign(*this);
  return copy;
}

void TDBPais::Message(const std::string& text) {
  TDBFixRecord::Message(foundation::VtFormat(kNotFound.c_str(), {text}));
}

void TDBPais::Error(const std::string& text) {
  TDBFixRecord::Error(foundation::VtFormat(kNotFound.c_str(), {text}));
  std::abort();  // the base Error always raises
}

// search is the text in the key's character set and shown the text for the message; they differ
// for names, which are sought in OEM but reported as typed. Only the search text is cut to the
// key's length.
bool TDBPais::FindOn(int key, const std::string& search, const char* shown) {
  ClearError();
  dblayer::TDB& db = OpenDB();
  db.SelectKey(key);
  db.SetKeyStr(KeyText(key, search));
  if (ReadRecord(dblayer::kModeEqual)) return true;
  Message(shown);
  return false;
}

bool TDBPais::FindCode(const char* text) {
  return text != nullptr && FindOn(kKeyCode, text, text);
}

bool TDBPais::FindSigla(const char* text) {
  return text != nullptr && FindOn(kKeySigla, text, text);
}

bool TDBPais::FindName(const char* text) {
  return text != nullptr && FindOn(kKeyName, foundation::StrToOem(text), text);
}

void TDBPais::SetRecordID(dblayer::RecordID id) {
  if (!ReadPosition(static_cast<std::uint32_t>(id))) ErrorFmt("ID: %d", {id});
}

bool TDBPais::FindID(dblayer::RecordID id) {
  return FindPosition(static_cast<std::uint32_t>(id));
}

bool TDBPais::SearchID(dblayer::RecordID id) {
  if (ReadPosition(static_cast<std::uint32_t>(id))) return true;
  MessageFmt("ID: %d", {id});
  return false;
}

bool TDBPais::SearchField(const char* /*field_name*/, const char* /*value*/) {
  FieldByNumber(0);
  return false;
}

std::unique_ptr<dblayer::TDBRecordList> TDBPais::CreateList() {
  return std::make_unique<TDBPaisList>();
}

bool TDBPais::HasOrig(char letter) const {
  // The count is clamped to 0..3, which keeps the loop inside the three letter bytes. With a count
  // of 2 the third byte is ignored.
  const int n = OrigCount();
  for (int i = 0; i < n; ++i)
    if (static_cast<char>(record_[kCountryOrigins.offset + i]) == letter) return true;
  return false;
}

char TDBPais::GetOrig(int i) {
  // Error does not return, so the read below runs only with a valid index.
  if (i < 0 || i >= OrigCount()) Error("TDBPais.GetOrig: Index out of bounds");
  return static_cast<char>(record_[kCountryOrigins.offset + i]);
}

int CountryOrigIndex(char main_letter) {
  const int group = CountryOriginGroup(main_letter);
  if (group < 0) throw foundation::Exception(std::string("Invalid Orig ") + main_letter);
  return group;
}

int TDBPais::OrigIndex() const {
  return CountryOrigIndex(static_cast<char>(record_[kCountryMainOrigin.offset]));
}

// ---- TDBPaisList

TDBPaisList::TDBPaisList()
    : TDBRecordList(foundation::ClassRefOf<TDBPais, dblayer::TAbstractRecord>()) {
  PluralCaption = std::string(codepage::Ansi("Países"));
  SingularCaption = std::string(codepage::Ansi("País"));
}

void TDBPaisList::AddReads(TDBPais& record, int first, int next) {
  // One record object serves the whole range; the first failed read ends it, and an empty range
  // adds nothing.
  for (bool ok = record.ReadRecord(first); ok; ok = record.ReadRecord(next)) AddRecord(record);
}

void TDBPaisList::Load(const char* /*caption*/) {
  Clear();
  TDBPais record;
  record.DB()->SelectKey(kKeyName);
  AddReads(record, dblayer::kModeFirst, dblayer::kModeNext);
}

void TDBPaisList::Search(const char* text) {
  SearchParameter = text ? text : "";
  const std::string t = SearchParameter;
  if (t.empty()) {
    Load(nullptr);
    return;
  }
  // Lives until the function returns, so the cursor covers whichever search below runs; without a
  // platform none is set.
  std::optional<ui::ScopedCursor> busy;
  if (ui::HasPlatform()) busy.emplace(ui::Cursor::HourGlass);
  Clear();
  TDBPais record;
  record.KeepPositionOnly();
  record.ShowErrors = false;
  dblayer::TDB* db = record.DB();
  // "72" lists the codes that begin with 72. This branch returns even when no code matches,
  // whereas "1234" is too long for it and is sought as a name.
  if (t.size() <= 3 && foundation::IsAllDigits(t)) {
    db->SelectKey(kKeyCode);
    db->SetKeyStr(t);
    AddReads(record, dblayer::kModePrefix, dblayer::kModeNextPrefix);
    return;
  }
  if (t.size() == 2 && foundation::IsAlpha(t[0]) && foundation::IsAlpha(t[1])) {
    db->SelectKey(kKeySigla);
    db->SetKeyStr(t);
    // A hit ends the search, so names beginning with the same two letters are not listed; a miss
    // goes on to the name search.
    if (record.ReadRecord(dblayer::kModeEqual)) {
      AddRecord(record);
      return;
    }
  }
  db->SelectKey(kKeyName);
  db->SetKeyStr(KeyText(kKeyName, foundation::StrToOem(t)));
  AddReads(record, dblayer::kModePrefix, dblayer::kModeNextPrefix);
}

}  // namespace velor::tariff
