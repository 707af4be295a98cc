// The record classes: every table of the tariff data model is read through a
// record object that knows its table, holds the bytes of the current record,
// decodes them in its read event and reports failures.
//
//   TAbstractRecord  the operations and the error protocol (Message / Error)
//   TDBRecord        bound to a TDB: counts, finds, the write path
//   TDBFixRecord     reads into a caller-owned buffer of fixed size
//   TDBVarRecord     reads into an owned TBuffer (record length + a zero byte)
//
// A data-model class derives from TDBFixRecord or TDBVarRecord, binds its
// table (SetDB) and installs its decode handler as OnRead in its constructor,
// and overrides GetRecordID / SetRecordID and the ID operations it needs.
//
// Reads: true when a record was read and accepted. Not found (17778) and no
// more records (17779) read as false with Failed() set and LastCode() the
// code, on the record and on its TDB, without a message; every other engine
// code raises EDBError. A read that OnRead rejects is false with LastCode 0.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dblayer/db.h"
#include "dblayer/dbfields.h"
#include "foundation/buffer.h"
#include "foundation/exceptions.h"
#include "foundation/object.h"
#include "foundation/vtarg.h"

namespace velor::dblayer {

class TDBRecordList;
class TAbstractRecord;

// A record's identifier in lists (the tables use data offsets).
using RecordID = std::int32_t;

// "a class of record": the factory lists use to make records.
using TRecordClass = foundation::TClassRef<TAbstractRecord>;
using TRecordListClass = foundation::TClassRef<TDBRecordList>;
// The exception class a record's Message and Error make.
using TExceptionClass = foundation::TClassRef<foundation::Exception, std::string>;

class TAbstractRecord : public foundation::TPersistent {
 public:
  VELOR_CLASS(TAbstractRecord)

  using ReadEvent = std::function<void(TAbstractRecord& sender, bool& accept)>;
  using NotifyEvent = std::function<void(TAbstractRecord& sender)>;

  // Exception class Exception, ShowErrors on, everything else empty.
  TAbstractRecord();
  ~TAbstractRecord() override;
  TAbstractRecord(const TAbstractRecord&) = delete;
  TAbstractRecord& operator=(const TAbstractRecord&) = delete;

  // --- operations (slot order); "abstract" ones raise EDBError 5125
  // "Método abstracto '<class>.<operation>' no implementado" ---------------
  // No table definition exists in this system: EDBTError 5106.
  virtual TDBField* FieldByNumber(int number);
  virtual std::int32_t GetNumRecords();   // abstract
  virtual RecordID GetRecordID();         // abstract
  virtual void SetRecordID(RecordID id);  // abstract
  virtual std::uint16_t GetVarCount();    // abstract
  // EDBTError 5108.
  virtual void GetVarData(int part, const std::uint8_t*& start);
  virtual void FieldsCreated() {}                    // hook
  virtual void VarFieldsCreated(TDBFields& fields);  // hook
  // A new instance of the list class, or nil without one.
  virtual std::unique_ptr<TDBRecordList> CreateList();
  virtual bool FindID(RecordID id);                                     // abstract
  virtual bool SearchID(RecordID id);                                   // abstract
  virtual bool SearchField(const char* field_name, const char* value);  // abstract
  virtual bool FindRecord(int mode);                                    // abstract
  virtual bool ReadRecord(int mode);                                    // abstract
  virtual bool FindPosition(std::uint32_t position);                    // abstract
  virtual bool ReadPosition(std::uint32_t position);                    // abstract
  virtual void InsertRecord();                                          // abstract
  virtual void UpdateRecord();                                          // abstract
  virtual void DeleteRecord();                                          // abstract
  // True without a table definition.
  virtual bool CanDelete();

  // Message: clears the stored exception, stores a new one of the record's
  // exception class with the text and, when ShowErrors is on, shows the text
  // in an error box. Never raises.
  virtual void Message(const std::string& text);
  virtual void MessageRes(int id);
  virtual void MessageFmt(const char* format, foundation::VtArgs args);
  virtual void MessageResFmt(int id, foundation::VtArgs args);
  // Error: stores as Message does (no box) and raises a second, equal
  // exception (same class and text).
  [[noreturn]] virtual void Error(const std::string& text);
  [[noreturn]] virtual void ErrorRes(int id);
  [[noreturn]] virtual void ErrorFmt(const char* format, foundation::VtArgs args);
  [[noreturn]] virtual void ErrorResFmt(int id, foundation::VtArgs args);

  // --- error state -----------------------------------------------------------
  // Frees the stored exception; every read, find and write starts with it.
  void ClearError();
  // Shows the stored exception's text in an error box (nothing without one).
  void ShowError() const;
  // The exception of the last failed operation, or nil. Valid until the
  // next operation or the record's end.
  const foundation::Exception* StoredException() const { return stored_.get(); }
  // The plural caption of a new instance of the list class, or "registros".
  std::string PluralName();

  bool ShowErrors = true;  // whether Message shows its text
  // The length the engine reported for the last read.
  std::uint16_t LastLength() const { return last_length_; }
  bool Failed() const { return failed_; }
  std::int32_t LastCode() const { return last_code_; }

  ReadEvent OnRead;  // decodes; setting accept false rejects the record
  NotifyEvent OnAfterRead;
  NotifyEvent OnBeforeInsert, OnAfterInsert;
  NotifyEvent OnBeforeUpdate, OnAfterUpdate;
  NotifyEvent OnBeforeDelete, OnAfterDelete;

  TRecordListClass ListClass;             // the list of records of this class, or unset
  TExceptionClass ExceptionClass;         // Exception unless a subclass sets another
  const TDBTableDef* TableDef = nullptr;  // none in this system

 protected:
  // Raises the abstract-operation error for `operation` of this class.
  [[noreturn]] void Abstract(const char* operation) const;
  // Stores a new exception of the record's class with `text`.
  void Store(const std::string& text);

  std::uint16_t last_length_ = 0;
  bool failed_ = false;
  std::int32_t last_code_ = 0;

 private:
  std::unique_ptr<foundation::Exception> stored_;
};

// A record bound to a TDB (not owned).
class TDBRecord : public TAbstractRecord {
 public:
  VELOR_CLASS(TDBRecord)
  TDBRecord() = default;

  void SetDB(TDB* db) { db_ = db; }
  TDB* DB() const { return db_; }
  // The TDB's last code := the record's; raises through TDB::Check when the
  // last operation failed.
  void CheckResult();

  // Each clears the stored exception first. requires: a TDB is bound and
  // open (else EDBError 5109).
  std::int32_t GetNumRecords() override;
  bool FindRecord(int mode) override;  // positions without reading bytes
  bool FindPosition(std::uint32_t position) override;
  // The write path with the engine's delete of the current record.
  void DeleteRecord() override;

 protected:
  // The TDB, which must be open (else EDBError 5109).
  TDB& OpenDB() const;
  // The read result step after an engine read answered `code` with the
  // record length in LastLength (see the header comment). CompleteRead is
  // the class's own step on a successful read (the variable record fetches
  // the bytes, the fixed one reports a truncation).
  bool ReadResult(std::int32_t code);
  virtual void CompleteRead() {}

  enum class WriteKind { Insert, Update, Delete };
  // The write path: lock, rights check and before event, the engine call
  // (retried once after a successful rebuild when it answers a rebuild code;
  // a failed rebuild raises EAbort, silently), after event, unlock and
  // temporary close, then CheckResult.
  void WritePath(WriteKind kind, const std::function<std::int32_t()>& call);

 private:
  TDB* db_ = nullptr;
};

// Reads into a caller-owned buffer. A record longer than the buffer is read
// truncated to the buffer after an error box saying so, and the read
// succeeds.
class TDBFixRecord : public TDBRecord {
 public:
  VELOR_CLASS(TDBFixRecord)
  TDBFixRecord() = default;

  // `buffer` of `size` bytes, owned by the caller, must outlive the reads.
  void SetBuffer(void* buffer, std::uint16_t size) {
    buffer_ = static_cast<std::uint8_t*>(buffer);
    size_ = size;
  }
  std::uint8_t* Buffer() const { return buffer_; }
  std::uint16_t BufferSize() const { return size_; }

  // Zero-fill the buffer, read by `mode` / at the data offset, then the read
  // result step. requires: a buffer is set.
  bool ReadRecord(int mode) override;
  bool ReadPosition(std::uint32_t position) override;
  // The write path with the buffer's `size` bytes.
  void InsertRecord() override;
  void UpdateRecord() override;

 protected:
  void CompleteRead() override;

 private:
  std::uint8_t* buffer_ = nullptr;
  std::uint16_t size_ = 0;
};

// Reads into its own TBuffer: after a read the buffer holds the record's
// bytes and one zero byte (so the bytes can be used as a text).
class TDBVarRecord : public TDBRecord {
 public:
  VELOR_CLASS(TDBVarRecord)
  TDBVarRecord();

  foundation::TBuffer& Buffer() { return *buffer_; }
  const foundation::TBuffer& Buffer() const { return *buffer_; }
  // The record bytes; valid until the buffer changes.
  const std::uint8_t* Data() const { return buffer_->Data(); }
  // New record bytes for a write (the mark of a read's zero byte goes).
  void SetData(const void* bytes, std::uint32_t length);

  // Off (the default): a read positions and learns the length, then fetches
  // that many bytes (two engine calls, the buffer sized to the record). On:
  // the buffer keeps room for the largest record (64 KiB), and a read
  // positions and fetches in one call; for records read in long runs or
  // for every decode (the word index, the duty records).
  void SetWholeRecordReads(bool on) { whole_reads_ = on; }

  bool ReadRecord(int mode) override;
  bool ReadPosition(std::uint32_t position) override;
  // The write path with the buffer's bytes; right after a read, without the
  // zero byte the read appended.
  void InsertRecord() override;
  void UpdateRecord() override;

 protected:
  void CompleteRead() override;
  // A subclass's own engine read, fetching as it positions when whole-record
  // reads are on: `read` gets the buffer to pass the engine (nil when they
  // are off) and returns the engine's code, which is returned.
  template <typename Read>
  std::int32_t EngineRead(Read read) {
    std::uint8_t* bytes = WholeReadBuffer();
    const std::int32_t code = read(bytes);
    fetched_ = bytes && code == 0;
    return code;
  }

 private:
  // The length to write: the buffer's, less the read's zero byte when it is
  // still there; above 65535 bytes EDBError 17789.
  std::uint16_t WriteLength();
  // The bytes as the engine's insert takes them (a private copy).
  void* WritableBytes();
  // With whole-record reads, room for the largest record and its zero byte
  // (nil otherwise): the buffer for a read that fetches as it positions.
  std::uint8_t* WholeReadBuffer();

  std::unique_ptr<foundation::TBuffer> buffer_;
  bool whole_reads_ = false;
  // The last engine read copied the record into the buffer already.
  bool fetched_ = false;
  // The zero byte a read appended, and the buffer state it was appended to
  // (any change of the bytes since then clears the mark).
  bool zero_appended_ = false;
  const std::uint8_t* appended_data_ = nullptr;
  std::uint32_t appended_length_ = 0;
};

}  // namespace velor::dblayer
