/*
 * Reads and writes single table records through a TDB, for buffers of fixed size and for buffers
 * that grow with the record, above a base class whose data operations raise until a subclass
 * overrides them. A read calls the engine and hands the code to ReadResult, which lets
 * CompleteRead finish the bytes and then runs the read events. A write goes through WritePath,
 * which holds the lock around the rights check, the events and the engine call. Both leave their
 * outcome in failed_ and last_code_, from which CheckResult can raise the error later.
 */
#include "dblayer/record.h"

#include <cstdlib>
#include <cstring>

#include "dblayer/dbtexts.h"
#include "dblayer/dbui.h"
#include "dblayer/engine_seam.h"
#include "dblayer/recordlist.h"
#include "foundation/strtable.h"
#include "foundation/vtprintf.h"

namespace velor::dblayer {

namespace {
// The largest record: the engine's lengths are 16-bit.
constexpr std::uint32_t kLargestRecord = 0xFFFF;
}  // namespace

// --- TAbstractRecord ---------------------------------------------------------

TAbstractRecord::TAbstractRecord()
    : ExceptionClass(
          foundation::ClassRefOf<foundation::Exception, foundation::Exception, std::string>()) {}

TAbstractRecord::~TAbstractRecord() = default;

// Must not return: the callers that have a result type end with this call and have no return
// statement.
void TAbstractRecord::Abstract(const char* operation) const {
  throw EDBError::FromRes(strings::kAbstractMethod, {ClassName(), operation});
}

TDBField* TAbstractRecord::FieldByNumber(int) {
  NoTableAssigned();
}
std::int32_t TAbstractRecord::GetNumRecords() {
  Abstract("GetNumRecords");
}
RecordID TAbstractRecord::GetRecordID() {
  Abstract("GetRecordID");
}
void TAbstractRecord::SetRecordID(RecordID) {
  Abstract("SetRecordID");
}
std::uint16_t TAbstractRecord::GetVarCount() {
  Abstract("GetVarCount");
}
void TAbstractRecord::GetVarData(int, const std::uint8_t*&) {
  throw EDBTError(foundation::LoadStrStr(strings::kNoVarPart));
}
void TAbstractRecord::VarFieldsCreated(TDBFields&) {}

// The caller owns the list. An empty ListClass gives a null pointer, which callers must expect, as
// PluralName does.
std::unique_ptr<TDBRecordList> TAbstractRecord::CreateList() {
  if (!ListClass) return nullptr;
  return std::unique_ptr<TDBRecordList>(ListClass.Create());
}

bool TAbstractRecord::FindID(RecordID) {
  Abstract("FindID");
}
bool TAbstractRecord::SearchID(RecordID) {
  Abstract("SearchID");
}
bool TAbstractRecord::SearchField(const char*, const char*) {
  Abstract("SearchField");
}
bool TAbstractRecord::FindRecord(int) {
  Abstract("FindRecord");
}
bool TAbstractRecord::ReadRecord(int) {
  Abstract("ReadRecord");
}
bool TAbstractRecord::FindPosition(std::uint32_t) {
  Abstract("FindPosition");
}
bool TAbstractRecord::ReadPosition(std::uint32_t) {
  Abstract("ReadPosition");
}
void TAbstractRecord::InsertRecord() {
  Abstract("InsertRecord");
}
void TAbstractRecord::UpdateRecord() {
  Abstract("UpdateRecord");
}
void TAbstractRecord::DeleteRecord() {
  Abstract("DeleteRecord");
}

// A record without a TableDef is not restricted; WritePath applies the same rule to all three
// kinds of write.
bool TAbstractRecord::CanDelete() {
  return !TableDef || TableDef->Grants(TDBRight::Delete);
}

// Keeps the error as an object of the class in ExceptionClass, so that Error raises that type;
// with no class set it is a plain Exception.
void TAbstractRecord::Store(const std::string& text) {
  if (ExceptionClass)
    stored_.reset(ExceptionClass.Create(text));
  else
    stored_ = std::make_unique<foundation::Exception>(text);
}

// Unlike Error this returns to the caller. The text is stored even when ShowErrors is off, so
// ShowError can still display it afterwards.
void TAbstractRecord::Message(const std::string& text) {
  ClearError();
  Store(text);
  if (ShowErrors) detail::ErrorBox(nullptr, text);
}
void TAbstractRecord::MessageRes(int id) {
  Message(foundation::LoadStrStr(id));
}
void TAbstractRecord::MessageFmt(const char* format, foundation::VtArgs args) {
  Message(foundation::VtFormat(format, args));
}
void TAbstractRecord::MessageResFmt(int id, foundation::VtArgs args) {
  Message(foundation::LoadStrFmtStr(id, args));
}

void TAbstractRecord::Error(const std::string& text) {
  ClearError();
  Store(text);
  stored_->Raise();
  std::abort();  // Raise never returns
}
void TAbstractRecord::ErrorRes(int id) {
  Error(foundation::LoadStrStr(id));
  std::abort();  // an overriding Error that returns breaks its contract
}
void TAbstractRecord::ErrorFmt(const char* format, foundation::VtArgs args) {
  Error(foundation::VtFormat(format, args));
  std::abort();  // an overriding Error that returns breaks its contract
}
void TAbstractRecord::ErrorResFmt(int id, foundation::VtArgs args) {
  Error(foundation::LoadStrFmtStr(id, args));
  std::abort();  // an overriding Error that returns breaks its contract
}

void TAbstractRecord::ClearError() {
  stored_.reset();
}

void TAbstractRecord::ShowError() const {
  if (stored_) detail::ErrorBox(nullptr, stored_->Message());
}

// Creates a list just to read its caption; the caption is copied into the result before the list
// is freed.
std::string TAbstractRecord::PluralName() {
  std::unique_ptr<TDBRecordList> list = CreateList();
  if (!list) return texts::kDefaultPlural.c_str();
  return list->PluralCaption;
}

// --- TDBRecord ---------------------------------------------------------------

TDB& TDBRecord::OpenDB() const {
  if (!db_) throw EDBError::FromRes(strings::kNotOpen);
  db_->CheckOpen();
  return *db_;
}

// Puts this record's own code back into the TDB first, because Check works on the TDB and other
// operations may have changed its code since. Without a table it does nothing.
void TDBRecord::CheckResult() {
  if (!db_) return;
  db_->SetLastCode(last_code_);
  if (failed_) db_->Check();
}

std::int32_t TDBRecord::GetNumRecords() {
  ClearError();
  return static_cast<std::int32_t>(OpenDB().RecordCount());
}

// A miss is only recorded and returned as false; nothing is raised here, and a caller that wants
// the exception can use CheckResult.
bool TDBRecord::FindRecord(int mode) {
  ClearError();
  TDB& db = OpenDB();
  bool found = db.Find(mode);
  failed_ = !found;
  last_code_ = db.LastCode();
  return found;
}

bool TDBRecord::FindPosition(std::uint32_t position) {
  ClearError();
  TDB& db = OpenDB();
  bool found = db.FindPosition(position);
  failed_ = !found;
  last_code_ = db.LastCode();
  return found;
}

// Common end of all reads. Not found and no more records are ordinary answers that return false,
// while other nonzero codes go through Check first.
bool TDBRecord::ReadResult(std::int32_t code) {
  ClearError();
  // Used without a null check: the read methods have already passed OpenDB, which raises when
  // there is no table.
  TDB& db = *db_;
  db.SetLastCode(code);
  if (code != 0) {
    failed_ = true;
    last_code_ = code;
    if (code != kCodeNotFound && code != kCodeNoMoreRecords) db.Check();
    return false;
  }
  // Runs before OnRead, so that the handler judges a complete record.
  CompleteRead();
  bool accept = true;
  if (OnRead) OnRead(*this, accept);
  // A record refused by OnRead counts as failed although its code is 0: the read returns false,
  // OnAfterRead is skipped and the bytes stay in the buffer.
  failed_ = !accept;
  last_code_ = 0;
  if (accept && OnAfterRead) OnAfterRead(*this);
  return !failed_;
}

// Order: lock, rights check, before event, engine call, after event, unlock, temporary close, and
// only then the error check. `call` may run twice, so it must fetch the handle itself each time
// instead of keeping an earlier one.
void TDBRecord::WritePath(WriteKind kind, const std::function<std::int32_t()>& call) {
  ClearError();
  TDB& db = OpenDB();
  db.Lock();
  bool locked = true;
  last_code_ = 0;
  failed_ = false;

  const NotifyEvent* before = &OnBeforeInsert;
  const NotifyEvent* after = &OnAfterInsert;
  TDBRight right = TDBRight::Insert;
  int refused = strings::kNoInsertRight;
  if (kind == WriteKind::Update) {
    before = &OnBeforeUpdate, after = &OnAfterUpdate;
    right = TDBRight::Update, refused = strings::kNoUpdateRight;
  } else if (kind == WriteKind::Delete) {
    before = &OnBeforeDelete, after = &OnAfterDelete;
    right = TDBRight::Delete, refused = strings::kNoDeleteRight;
  }

  const NotifyEvent* after_due = nullptr;  // set once the engine call began
  try {
    // Checked inside the try block, so that a refusal also releases the lock and closes the table.
    if (TableDef && !TableDef->Grants(right)) {
      TDBSession* session = Session();
      throw EDBError::FromRes(refused,
                              {session ? session->UserName : std::string("default"), PluralName()});
    }
    if (*before) (*before)(*this);

    // From here on an exception still owes the after event. One thrown earlier, by the rights
    // check or the before event, does not.
    after_due = after;
    std::int32_t code = call();
    if (dbNeedsReindex(code)) {
      // The rebuild ends with a temporary close, which drops every lock
      // level: the retry takes the lock again.
      locked = false;
      // When the rebuild does not succeed, EAbort leaves with `locked` false, so the handler below
      // does not release a lock that is already gone.
      if (!db.Reindex()) throw foundation::EAbort();
      db.Lock();
      locked = true;
      // Retried once only: a second rebuild code is kept as the result like any other failure.
      code = call();
    }
    failed_ = code != 0;
    last_code_ = code;
    // Cleared before the event runs, so that a handler which throws is not called a second time
    // from the catch block.
    after_due = nullptr;
    if (*after) (*after)(*this);
  } catch (...) {
    // The after event runs whatever the engine call's outcome; the table is
    // released on every path.
    try {
      if (after_due && *after_due) (*after_due)(*this);
    } catch (...) {
    }
    // The result is ignored, because the caller has to receive the exception already in flight.
    if (locked && db.Handle()) Engine().UnlockFile(db.Handle());
    db.TempClose();
    throw;
  }
  if (locked) db.Unlock();
  db.TempClose();
  // Comes last so that a failed write raises with the table already released.
  CheckResult();
}

void TDBRecord::DeleteRecord() {
  WritePath(WriteKind::Delete, [this] { return Engine().Del(db_->Handle()); });
}

// --- TDBFixRecord ------------------------------------------------------------

bool TDBFixRecord::ReadRecord(int mode) {
  TDB& db = OpenDB();
  // Zeroed first, so that nothing of an earlier record remains behind a shorter one: 40 bytes read
  // into a buffer of 64 leave the last 24 at zero.
  if (buffer_) std::memset(buffer_, 0, size_);
  // The buffer's size as the count: a longer record is cut to the buffer
  // (and reported below) instead of ending the process in the engine.
  std::int32_t code =
      Engine().ReadRecord(db.Handle(), mode, buffer_, size_, &last_length_, 0, size_);
  return ReadResult(code);
}

bool TDBFixRecord::ReadPosition(std::uint32_t position) {
  TDB& db = OpenDB();
  if (buffer_) std::memset(buffer_, 0, size_);
  std::int32_t code =
      Engine().ReadPositionedRecord(db.Handle(), position, buffer_, size_, &last_length_, 0, size_);
  return ReadResult(code);
}

// last_length_ is the record's real length. With size_ 100 and last_length_ 120 the box reports
// 120 cut to 100, and the read still goes on as a success.
void TDBFixRecord::CompleteRead() {
  if (size_ < last_length_)
    detail::ErrorBox(nullptr, foundation::VtFormat(
                                  texts::kTruncated.c_str(),
                                  {ClassName(), std::int32_t{last_length_}, std::int32_t{size_}}));
}

void TDBFixRecord::InsertRecord() {
  WritePath(WriteKind::Insert, [this] { return Engine().Ins(DB()->Handle(), buffer_, size_); });
}

void TDBFixRecord::UpdateRecord() {
  WritePath(WriteKind::Update, [this] { return Engine().Update(DB()->Handle(), buffer_, size_); });
}

// --- TDBVarRecord ------------------------------------------------------------

TDBVarRecord::TDBVarRecord() : buffer_(std::make_unique<foundation::TBuffer>()) {}

// Gives null when whole_reads_ is off; unless fetched_ gets set, CompleteRead then fetches the
// bytes with a second engine call.
std::uint8_t* TDBVarRecord::WholeReadBuffer() {
  fetched_ = false;
  if (!whole_reads_) return nullptr;
  // The engine's unbounded read (size 0) may copy up to the largest record.
  const std::uint8_t* before = buffer_->Data();
  // 65536 bytes: the longest record, 65535, and the zero byte that CompleteRead puts behind it.
  std::uint8_t* bytes = buffer_->WritableData(kLargestRecord + 1);
  // Moved but unchanged: the mark of the last read's zero byte moves along,
  // so that a read which finds nothing leaves it as a two-call read does.
  if (zero_appended_ && appended_data_ == before) appended_data_ = bytes;
  return bytes;
}

bool TDBVarRecord::ReadRecord(int mode) {
  TDB& db = OpenDB();
  return ReadResult(EngineRead([&](std::uint8_t* bytes) {
    return Engine().ReadRecord(db.Handle(), mode, bytes, 0, &last_length_, 0, 0);
  }));
}

bool TDBVarRecord::ReadPosition(std::uint32_t position) {
  TDB& db = OpenDB();
  return ReadResult(EngineRead([&](std::uint8_t* bytes) {
    return Engine().ReadPositionedRecord(db.Handle(), position, bytes, 0, &last_length_, 0, 0);
  }));
}

// Leaves the record followed by one zero byte, so 12 bytes read give a buffer length of 13, and an
// empty record gives 1.
void TDBVarRecord::CompleteRead() {
  zero_appended_ = false;
  if (fetched_) {
    // The bytes are in place, with room for the zero byte.
    fetched_ = false;
    buffer_->WritableData(last_length_ + 1u)[last_length_] = 0;
    buffer_->SetLength(last_length_ + 1u);
  } else {
    TDB& db = *DB();
    std::int32_t code = buffer_->ReadRecord(db.Handle(), last_length_, 0);
    if (code != 0) {
      db.SetLastCode(code);
      throw EDBError(code, db.FaultFileName(code));
    }
    buffer_->AppendFill(0, 1);
  }
  // Set only once the byte is in place. The address and length stored with it let WriteLength tell
  // whether the buffer is still as the read left it.
  zero_appended_ = true;
  appended_data_ = buffer_->Data();
  appended_length_ = buffer_->Length();
}

// The mark is dropped because a zero at the end of the caller's own bytes belongs to the record
// and must be written.
void TDBVarRecord::SetData(const void* bytes, std::uint32_t length) {
  zero_appended_ = false;
  buffer_->SetData(bytes, length);
}

// After a 12-byte read the length is 13 and 12 is written; if the buffer was since extended to 20,
// the mark no longer matches and all 20 count.
std::uint16_t TDBVarRecord::WriteLength() {
  std::uint32_t length = buffer_->Length();
  // Right after a read the buffer ends in the zero byte the read appended;
  // it is not part of the record.
  if (zero_appended_ && buffer_->Data() == appended_data_ && length == appended_length_ &&
      length > 0 && buffer_->Data()[length - 1] == 0)
    --length;
  // Tested before the cast, which would turn 65536 into 0. A record of 65535 bytes just read
  // passes, since its extra byte is already taken off.
  if (length > 0xFFFF) throw EDBError(kCodeRecordTooLong, DB() ? DB()->IdfName() : nullptr);
  return static_cast<std::uint16_t>(length);
}

void* TDBVarRecord::WritableBytes() {
  // Needed before the const_cast: the engine takes a writable pointer, and bytes shared with
  // another buffer must not be changed through it.
  buffer_->MakeUnique();
  return const_cast<std::uint8_t*>(buffer_->Data());
}

void TDBVarRecord::InsertRecord() {
  // Taken before WritePath, so that a record that is too long raises before any lock is taken or
  // event runs, and a retry writes the same length.
  std::uint16_t length = WriteLength();
  WritePath(WriteKind::Insert,
            [this, length] { return Engine().Ins(DB()->Handle(), WritableBytes(), length); });
}

void TDBVarRecord::UpdateRecord() {
  std::uint16_t length = WriteLength();
  WritePath(WriteKind::Update,
            [this, length] { return Engine().Update(DB()->Handle(), WritableBytes(), length); });
}

}  // namespace velor::dblayer
