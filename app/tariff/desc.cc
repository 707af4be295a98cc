// TDescDB: the reads of the description table.
#include "tariff/desc.h"

#include <cstring>
#include <string>
#include <utility>

#include "codepage/codepage.h"
#include "dblayer/engine_seam.h"
#include "foundation/exceptions.h"
#include "tariff/desctable.h"

namespace velor::tariff {

namespace {

// The smallest marker of a code line that has an extra line.
constexpr unsigned char kMarkedLineMarker = 128;

}  // namespace

// The table must be bound before a description is created, since a null one makes SetSource raise
// here. During construction the call reaches this class's SetSource, not an override in a derived
// class.
TDescDB::TDescDB() {
  SetSource(dbTextGetFile());
}

void TDescDB::SetSource(foundation::TObject* source) {
  // Tested apart from the cast, which gives null for a null source as well, so that each fault has
  // its own message.
  if (!source) throw foundation::Exception("TDescDB: Source null!");
  auto* db = dynamic_cast<dblayer::TDB*>(source);
  if (!db) throw foundation::Exception("TDescDB: Source no TDB!");
  SetDB(db);
}

template <typename Read>
bool TDescDB::ReadWith(Read read) {
  dblayer::TDB& db = OpenDB();
  const std::int32_t code =
      EngineRead([&](std::uint8_t* bytes) { return read(db.Handle(), bytes); });
  bool accepted;
  {
    // Keeps OnAfterRead from running in the result step; the guard puts it back even when the
    // decode raises.
    RestoreEvent<NotifyEvent> after(OnAfterRead);
    OnAfterRead = nullptr;
    accepted = ReadResult(code);
  }
  if (accepted) {
    // Set after ReadResult because the decode clears the whole of line_, its ID included. A read
    // that is not accepted leaves read_id_ as it was.
    read_id_ = static_cast<dblayer::RecordID>(db.CurrentPosition());
    line_.id = read_id_;
  }
  return accepted;
}

bool TDescDB::ReadOne(int mode) {
  return ReadWith([&](DbHandle* handle, std::uint8_t* bytes) {
    return dblayer::Engine().ReadRecord(handle, mode, bytes, 0, &last_length_, 0, 0);
  });
}

bool TDescDB::ReadRecord(int mode) {
  const bool documentOrder = mode >= dblayer::kModeFirst && mode <= dblayer::kModePrevious;
  OpenDB().SelectKey(documentOrder ? kDescKeyRef : kDescKeyCode);
  if (!ReadOne(mode)) {
    ReportMiss(mode);
    return false;
  }
  return MoveToShown(mode);
}

// Steps in the direction of the read, along the key the caller selected: after kModeLast a step
// forward would only meet the end. When the lines run out it reports that and gives false.
bool TDescDB::MoveToShown(int mode) {
  const bool backwards = mode == dblayer::kModeLast || mode == dblayer::kModePrevious;
  const int step = backwards ? dblayer::kModePrevious : dblayer::kModeNext;
  while (!Shown()) {
    if (!ReadOne(step)) {
      ReportMiss(step);
      return false;
    }
  }
  return true;
}

// With a display length below ShortCodeLen(), only keys of exactly that length are shown, so
// shorter ones are hidden too. A negative maximum level sets no limit; a maximum of 2 hides a line
// of level 3.
bool TDescDB::Shown() const {
  if (DisplayCodeLen() < ShortCodeLen() && CodeKeyLength(line_.key) != DisplayCodeLen())
    return false;
  return MaxLevel() < 0 || line_.level <= MaxLevel();
}

// Engine codes other than these two give no message here.
void TDescDB::ReportMiss(int mode) {
  if (LastCode() == dblayer::kCodeNoMoreRecords) {
    if (mode == dblayer::kModePrevious)
      Message(std::string(codepage::Ansi("Esta es la primera partida del arancel.")));
    else
      Message(std::string(codepage::Ansi("Esta es la última partida del arancel.")));
  } else if (LastCode() == dblayer::kCodeNotFound) {
    if (line_.sought[2] == ' ')
      Message(std::string(codepage::Ansi("Capítulo no introducido en la base de datos.")));
    else
      MessageFmt("No existe la partida  \"%s\".", {line_.sought});
  }
}

bool TDescDB::ReadPosition(std::uint32_t position) {
  OpenDB().SelectKey(kDescKeyRef);
  const bool read = ReadWith([&](DbHandle* handle, std::uint8_t* bytes) {
    return dblayer::Engine().ReadPositionedRecord(handle, position, bytes, 0, &last_length_, 0, 0);
  });
  // Error raises, so a caller never sees false. REF stays selected, and a next or previous read
  // goes on from here in document order.
  if (!read) Error("TDescDB.ReadPosition");
  return true;
}

bool TDescDB::ReadCode(const char* key) {
  if (!key) return false;
  // Needed before the read because ReportMiss quotes it; a decode clears it with the rest of
  // line_.
  SetSought(SoughtCodeText(key));
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDescKeyCode);
  const std::string text = CodeKeyText(key);
  db.SetKey(text.c_str());
  bool read = ReadOne(dblayer::kModeEqual);
  // Result lists and heading keys carry a blank marker, but a code that has
  // an extra line is stored with a marker of 128 or above.
  if (!read && LastCode() == dblayer::kCodeNotFound && key[ShortCodeLen()] == ' ') {
    read = ReadMarkedLine(key);
    // Neither key exists: the miss of the key asked for.
    if (!read) last_code_ = dblayer::kCodeNotFound;
  }
  if (!read) {
    ReportMiss(dblayer::kModeEqual);
    return false;
  }
  // When the settings hide the line found, this moves forward along key CODE, so true can come
  // with another line than the one asked for.
  return MoveToShown(dblayer::kModeEqual);
}

bool TDescDB::ReadMarkedLine(const char* key) {
  const int digits = ShortCodeLen();
  TCodeKey probe = {};
  std::memcpy(probe, key, digits);
  probe[digits] = static_cast<char>(kMarkedLineMarker);
  dblayer::TDB& db = OpenDB();
  // The probe is the code's digits with 128, the lowest marker wanted, so the first key at or
  // after it is the marked line if the code has one. Otherwise the engine may bring a later code's
  // line, which the handler below turns down.
  db.SetKeyBytes(probe, CodeKeyLen());
  RestoreEvent<ReadEvent> decode(OnRead);
  // The key must be compared before the decode, which replaces the raw record in the buffer with
  // its text. A record turned down here is not decoded, so line_ is not overwritten by a foreign
  // line.
  OnRead = [&](dblayer::TAbstractRecord& sender, bool& accept) {
    const std::uint8_t* bytes = Buffer().Data();
    accept = LastLength() >= CodeKeyLen() && std::memcmp(bytes, probe, digits) == 0 &&
             bytes[digits] >= kMarkedLineMarker;
    if (accept && decode.Saved()) decode.Saved()(sender, accept);
  };
  return ReadOne(dblayer::kModeGreaterOrEqual);
}

bool TDescDB::FindCode(const char* text) {
  if (!text) return false;
  std::string sought = std::string(text).substr(0, sizeof line_.sought - 1);
  // "8471 30" is sought as "8471"; without a blank the text stays whole.
  sought = sought.substr(0, sought.find(' '));
  SetSought(sought);
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDescKeyCode);
  db.SetKey(sought.c_str());
  if (!ReadRecord(dblayer::kModePrefix)) return false;
  if (!IsTextLineKey(line_.key)) return true;
  TCodeKey extra;
  MakeExtraLineKey(line_.key, extra);
  db.SelectKey(kDescKeyCode);
  db.SetKeyBytes(extra, CodeKeyLen());
  // Find asks for the extra line first, because a miss in ReadRecord would report a missing code
  // although the text line exists.
  if (db.Find(dblayer::kModeEqual)) return ReadRecord(dblayer::kModeEqual);
  return FindID(line_.id);
}

bool TDescDB::FindByRef(const unsigned char* ref) {
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDescKeyRef);
  db.SetKeyBytes(ref, kRefSize);
  if (!ReadOne(dblayer::kModeEqual)) {
    int chapter, heading, line;
    DecodeRef(ref, chapter, heading, line);
    static constexpr auto kNoRef = codepage::Ansi("No encontré el código %02d%02d-%02d.");
    ErrorFmt(kNoRef.c_str(), {chapter, heading, line});
  }
  return true;
}

// Counts the whole table, including lines that the display settings hide.
std::int32_t TDescDB::GetNumRecords() {
  return static_cast<std::int32_t>(OpenDB().RecordCount());
}

bool TDescDB::FindID(dblayer::RecordID id) {
  OpenDB().SelectKey(kDescKeyRef);
  return FindPosition(static_cast<std::uint32_t>(id));
}

// Goes through ReadPosition, so a missing record raises instead of giving false.
bool TDescDB::SearchID(dblayer::RecordID id) {
  return ReadPosition(static_cast<std::uint32_t>(id));
}

void TDescDB::SetRecordID(dblayer::RecordID id) {
  ReadPosition(static_cast<std::uint32_t>(id));
}

}  // namespace velor::tariff
